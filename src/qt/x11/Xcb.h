#pragma once
// The program's X connection, its atoms looked up by name, and a reply that
// frees itself: for the code that talks to the X server and its window manager.
#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The toolkit's connection to the X server; null on other platforms.
xcb_connection_t* XcbConnection();

// The root window of the display's first screen.
xcb_window_t RootOf(xcb_connection_t* c);

// An xcb reply, freed when it goes out of scope.
template <class Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};
template <class Reply>
Freed(Reply*) -> Freed<Reply>;

// XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t XcbAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// Several at once, in one round trip.
template <std::size_t N>
std::array<xcb_atom_t, N> XcbAtoms(xcb_connection_t* c, const std::array<const char*, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> cookies;
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms;
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
    }
    return atoms;
}
