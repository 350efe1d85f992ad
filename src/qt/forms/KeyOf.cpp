/*
 * Turns a Qt key event into the core's KeyPress: the four modifier flags are copied from the
 * event, then the key code picks Enter, Escape or a character.
 */
#include "forms/KeyOf.h"

#include <QKeyEvent>

jostl::KeyPress KeyOf(const QKeyEvent& event) {
    using jostl::KeyPress;
    KeyPress key;
    const Qt::KeyboardModifiers mods = event.modifiers();
    key.shift = mods & Qt::ShiftModifier;
    key.alt = mods & Qt::AltModifier;
    key.ctrl = mods & Qt::ControlModifier;
    key.logo = mods & Qt::MetaModifier;
    const int k = event.key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        key.kind = KeyPress::Kind::Enter;
    } else if (k == Qt::Key_Escape) {
        key.kind = KeyPress::Kind::Escape;
    } else if (k > 0 && k < Qt::Key_Escape) {
        // A character key: Qt names it by its upper-case character.
        key.kind = KeyPress::Kind::Character;
        key.character = char32_t(k);
    }
    return key;
}
