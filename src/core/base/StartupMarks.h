#pragma once
// Steps of the start that a benchmark build times: its probe sets the hook.
// Otherwise a mark is one test of a null pointer.
namespace startup_marks {

inline void (*hook)(const char* step) = nullptr;

inline void Mark(const char* step) {
    if (hook) hook(step);
}

}  // namespace startup_marks
