#include "forms/KeyOf.h"

std::optional<jostl::KeyPress> KeyOf(const MSG& msg) {
    using jostl::KeyPress;
    KeyPress key;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_RETURN) key.kind = KeyPress::Kind::Enter;
            else if (msg.wParam == VK_ESCAPE) key.kind = KeyPress::Kind::Escape;
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            // The characters come as they are typed; the key downs before them
            // name the keys only.
            key.kind = KeyPress::Kind::Character;
            key.character = char32_t(msg.wParam);
            break;
        default: return std::nullopt;
    }
    key.shift = GetKeyState(VK_SHIFT) < 0;
    // The system's messages are the ones sent with Alt held.
    key.alt = GetKeyState(VK_MENU) < 0 || msg.message == WM_SYSCHAR || msg.message == WM_SYSKEYDOWN;
    key.ctrl = GetKeyState(VK_CONTROL) < 0;
    key.logo = GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;
    return key;
}
