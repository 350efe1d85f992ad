#pragma once
#include <optional>

#include <windows.h>

#include "forms/KeyPress.h"

// A key message as the core reads keys: the key and the modifiers held, as
// they are. None for a message that is no key's.
std::optional<jostl::KeyPress> KeyOf(const MSG& msg);
