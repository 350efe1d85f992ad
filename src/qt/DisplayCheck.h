#pragma once
// Whether the display the toolkit is about to open can be reached, asked
// before the application object exists: the toolkit itself aborts without one.
#include <optional>
#include <string>

// The line to print when no display can be opened; nothing when it can, or
// when the toolkit is set to a platform this check does not know.
std::optional<std::string> DisplayProblem();
