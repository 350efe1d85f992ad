#pragma once
// The editing rules one step at a time, each step copying and rescanning the
// whole text: the plain statement of the rules that ApplySteps must match.
#include <string>
#include <string_view>
#include <vector>

#include "profile/ProfileFormat.h"

namespace jostl::stepbystep {

// The content with section/key set to the value, written exactly as given.
std::string ApplyWrite(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view encodedValue);
// The content without any section of the name, header and keys.
std::string ApplyErase(std::string_view content, std::string_view section);
std::string ApplySteps(std::string content, const std::vector<ProfileStep>& steps);

}  // namespace jostl::stepbystep
