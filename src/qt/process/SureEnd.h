#pragma once
#include <chrono>

// The program's work is done (Quit, or its message closed): the process ends
// with `code` at the latest `grace` from now, whatever the toolkit's teardown
// does meanwhile. A display connection's thread that never stops there must
// not keep a finished program alive.
void EndWithin(std::chrono::milliseconds grace, int code);

// The grace the main routine gives the teardown: it takes milliseconds.
constexpr std::chrono::seconds kTeardownGrace{3};
