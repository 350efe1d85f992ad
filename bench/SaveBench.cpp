// One editor save of an existing INI file, as the Save button does it:
//   save <ms> <peak resident KiB> <resident KiB before the save>
// Run by bench/save.py on files of growing size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "editor/SavePlan.h"

namespace {

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = field;
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.ini\n", argv[0]);
        return 2;
    }
    jostl::EditorValues values;
    values.Title = "Brain Test";
    for (int n = 0; n < jostl::kLineCount; ++n) values.Lines[n] = "Line " + std::to_string(n + 1) + " gr\xC3\xBC\xC3\x9F";
    values.ExitCaption = "Quit";
    values.JokeButtons = {{{"Yes!", true}, {"Unsure", true}, {"Duh!", false}}};
    const auto plan = jostl::SavePlan(values);
    const long before = StatusKiB("VmRSS:");
    try {
        const auto start = std::chrono::steady_clock::now();
        jostl::WritePlan(argv[1], plan);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("save %.1f %ld %ld\n", took.count(), StatusKiB("VmHWM:"), before);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
