// The failure-injection seam shared by every platform's file layer.
#include "FileSystem.h"

namespace jostl::files::faults {

namespace {
std::size_t g_failAt = 0;
std::size_t g_taken = 0;
}  // namespace

void FailStep(std::size_t k) {
    g_failAt = k;
    g_taken = 0;
}

std::size_t StepsTaken() { return g_taken; }

bool StepFails() {
    ++g_taken;
    if (g_failAt == 0 || g_taken != g_failAt) return false;
    g_failAt = 0;
    return true;
}

}  // namespace jostl::files::faults
