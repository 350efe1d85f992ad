#pragma once
#include <QString>

#include <string>

// The joke's full path, as the process was started (its command line's first
// word; Qt was given the program's name alone): after a hand-over still the
// joke's, not the granted program's.
std::string StartedAs();

// Whether this process runs `granted` itself (not a copy, a link resolved),
// as KWin judges a caller: the kernel's record of its executable.
bool RunsExecutable(const QString& granted);

// Becomes `granted` (exec), started with this process's own command line
// under the joke's full path, so that it finds the joke's file and folder
// exactly as the joke would have. Returns only where it cannot.
void HandOverTo(const QString& granted);
