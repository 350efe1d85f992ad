#pragma once
#include <string>
#include <string_view>

namespace jostl {

// Error texts are shown as sentences: a full stop is appended when missing.
inline std::string WithFullStop(std::string_view message) {
    std::string text(message);
    if (text.empty() || text.back() != '.') text += '.';
    return text;
}

}  // namespace jostl
