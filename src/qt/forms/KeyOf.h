#pragma once
#include "forms/KeyPress.h"

class QKeyEvent;

// A key event as the core reads keys: the key and the modifiers held, as they are.
jostl::KeyPress KeyOf(const QKeyEvent& event);
