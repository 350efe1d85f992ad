#pragma once
// The toolkit opens its display while the application object is built, and
// when it cannot it prints its own lines and aborts. Between this guard's
// construction and Opened(), that failure (whichever platform the toolkit
// tried) is one line on stderr and exit code 1 instead; so is a platform that
// started but has no screen or cannot show a window. Anything else written to
// stderr meanwhile is held back and shown once the display is open (or the
// process ends).
//
// Every wait for the display is bounded: a display that has not answered
// within kDisplayAnswer ends the program with its line. Where a Wayland
// connection breaks or stays silent and DISPLAY names an X display, the
// program starts again on X11 (the same process, exec'ed with the Wayland
// session's variables taken away), as a desktop without Wayland would run it.
#include <chrono>
#include <string>
#include <vector>

constexpr std::chrono::seconds kDisplayAnswer{5};

class DisplayGuard {
public:
    DisplayGuard(int argc, char** argv);  // before the application object
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // After the application object: checks that the platform can show the
    // program's windows; then the display is open.
    void Opened();

private:
    void Release();
    bool open_ = false;
};

// The line for a toolkit that could start none of `platforms` (the platform
// plugins it tried, in order), naming the display each one was after.
std::string DisplayFailureLine(const std::vector<std::string>& platforms);
