#pragma once
// The application object: its title, termination, minimising, and the one
// place where errors raised in window handlers are shown.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

namespace Application {

HINSTANCE Instance();

// The program's own title: the caption of its error boxes.
void SetTitle(std::string_view title);
const std::string& Title();

// Error message box captioned with the application title; a full stop is
// appended to the message when it has none.
void ShowError(std::string_view message);

// Ends the event loop with exit code 0.
void Terminate();

// Minimises every shown window of the program; its task-bar button stays.
void Minimize();

// Runs a handler; an error it raises is shown and the program goes on. Window
// procedures run every handler through it: no exception crosses a Windows frame.
template <class Handler>
bool Guarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("Unexpected error");
    }
    return false;
}

}  // namespace Application
