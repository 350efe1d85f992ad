#include "KdeHandOver.h"

#include <chrono>
#include <exception>
#include <thread>

#include "capture/photographers/KWinScreenShot.h"
#include "process/ApplicationIndex.h"
#include "process/HandOver.h"

namespace {

using Clock = std::chrono::steady_clock;

// KWin honours a program newly in the index a moment after the builder ends
// (about 0.6 s measured): asked again for this long.
constexpr std::chrono::seconds kGrantWait{3};
constexpr std::chrono::milliseconds kGrantPause{100};

// The refusal of one try of `photograph`; null where it was taken.
std::exception_ptr Refusal(const std::function<void()>& photograph) {
    try {
        photograph();
        return nullptr;
    } catch (const KWinRefusal&) {
        return std::current_exception();
    }
}

}  // namespace

void PhotographHandingOverOnKde(const std::function<void()>& photograph, const QString& granted) {
    std::exception_ptr refusal = Refusal(photograph);
    if (!refusal) return;
    const bool itself = RunsExecutable(granted);
    if (!itself) HandOverTo(granted);  // returns only where it cannot
    if (itself && RebuildApplicationIndex()) {
        const auto until = Clock::now() + kGrantWait;
        do {
            std::this_thread::sleep_for(kGrantPause);
            refusal = Refusal(photograph);
            if (!refusal) return;
        } while (Clock::now() < until);
    }
    std::rethrow_exception(refusal);
}
