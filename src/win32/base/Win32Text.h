#pragma once
// Texts are UTF-8 inside the program and UTF-16 at the Windows calls.
#include <string>
#include <string_view>

#include <windows.h>

#include "base/WideText.h"

using jostl::Narrow;
using jostl::Widen;

// A window's text, and setting it from UTF-8.
std::string WindowText(HWND hwnd);
void SetWindowTextUtf8(HWND hwnd, std::string_view utf8);
