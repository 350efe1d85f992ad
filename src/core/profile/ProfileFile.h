#pragma once
// A profile name resolved: the files it designates for reading and for
// writing. Resolved once, a name serves a whole start: the test for the joke,
// loading it and the editor's save look the name up no more.
#include <optional>
#include <string>

namespace jostl {

struct ProfileFile {
    std::string name;                     // as given: what the messages name
    std::optional<std::string> readPath;  // nothing where the name has no place (no per-user directory)
    std::optional<std::string> writePath;
    bool bare = false;                    // a bare name: a write makes the per-user directory
    bool found = false;                   // readPath was a trusted regular file when resolved
};

}  // namespace jostl
