// The failure-injection seam shared by every platform's file layer.
#include "FileSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace jostl::files::faults {

namespace {
std::size_t g_failAt = 0;
std::size_t g_taken = 0;
std::size_t g_killAt = 0;
std::size_t g_points = 0;

// Ends the process on the spot, as a kill from outside would: no handler,
// no flush, no destructor runs.
void KillIfDue() {
    if (++g_points != g_killAt || g_killAt == 0) return;
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 137);
#else
    std::raise(SIGKILL);
#endif
}
}  // namespace

void FailStep(std::size_t k) {
    g_failAt = k;
    g_taken = 0;
}

std::size_t StepsTaken() { return g_taken; }

void KillAtStep(std::size_t k) {
    g_killAt = k;
    g_points = 0;
}

std::size_t KillPointsPassed() { return g_points; }

bool StepFails() {
    KillIfDue();
    ++g_taken;
    if (g_failAt == 0 || g_taken != g_failAt) return false;
    g_failAt = 0;
    return true;
}

void KillPoint() { KillIfDue(); }

}  // namespace jostl::files::faults
