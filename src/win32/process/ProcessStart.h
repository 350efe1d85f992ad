#pragma once
// Quit's command: started as a new process from the command line as written
// (no shell), with a normally shown window, not waited for.
#include <string_view>

void StartCommandLine(std::string_view commandLine);
