// Linked into the benchmark's Windows builds only (bench/windows_startup.py):
// prints each step of the start the first time it is marked,
//   mark <step> <Unix time, ns> <the process's CPU time, ns>
// The program's whole start is judged from the screen; these lines say where
// its time went. Unix time, since the benchmark's clock is outside Wine.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include "base/StartupMarks.h"

namespace {

// A FILETIME counts 100 ns.
long long Ticks(const FILETIME& t) { return static_cast<long long>((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime); }

void Mark(const char* step) {
    static std::set<std::string> seen;
    if (!seen.insert(step).second) return;
    FILETIME now, created, exited, kernel, user;
    GetSystemTimePreciseAsFileTime(&now);
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    constexpr long long kUnixEpoch = 116444736000000000LL;  // 1601 to 1970
    std::printf("mark %s %lld %lld\n", step, (Ticks(now) - kUnixEpoch) * 100, (Ticks(kernel) + Ticks(user)) * 100);
    std::fflush(stdout);
}

// Static initialisation of the executable: the process is loaded and linked.
const bool g_installed = (Mark("main"), startup_marks::hook = &Mark, true);

}  // namespace
