#pragma once
// Texts are UTF-8 inside the program and UTF-16 at the Windows calls: the one
// conversion each way, for the core's Windows files and the Windows front end
// (Windows only: WideText_win32.cpp).
#include <string>
#include <string_view>

namespace jostl {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace jostl
