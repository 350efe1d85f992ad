// The failure-injection seam shared by every platform's file layer.
#include "FileSystem.h"

namespace jostl::files::faults {

namespace {
// The 1-based step that fails next; 0 means none.
std::size_t g_failAt = 0;
std::size_t g_taken = 0;
// The 1-based point at which the process is ended; 0 means never.
std::size_t g_killAt = 0;
std::size_t g_points = 0;

void KillIfDue() {
    // Every point is counted, even with no kill armed; KillAtStep(3) ends the process at the third
    // point after it.
    if (++g_points != g_killAt || g_killAt == 0) return;
    KillProcessNow();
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

bool StepFails() {
    KillIfDue();
    ++g_taken;
    if (g_failAt == 0 || g_taken != g_failAt) return false;
    // The failure fires once and then disarms.
    g_failAt = 0;
    return true;
}

void KillPoint() { KillIfDue(); }

}  // namespace jostl::files::faults
