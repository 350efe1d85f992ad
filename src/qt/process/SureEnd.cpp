/*
 * Starts a detached thread that sleeps for the grace period, flushes stdio and ends the process
 * with _exit, which skips destructors and atexit handlers.
 */
#include "process/SureEnd.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

void EndWithin(std::chrono::milliseconds grace, int code) {
    std::thread([grace, code] {
        std::this_thread::sleep_for(grace);
        std::fflush(nullptr);
        _exit(code);
    }).detach();
}
