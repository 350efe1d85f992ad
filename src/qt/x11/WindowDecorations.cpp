/*
 * Writes X11 window-manager hints on the program's windows and keeps notification bubbles under
 * its full-screen windows. Each hint function replaces one property of the window, or sends one
 * WM_CHANGE_STATE message, and flushes at once; each does nothing without an xcb connection.
 * NotificationsBelow is made on the first KeepNotificationsBelowFullScreen call on a composited
 * screen and stays installed as a native event filter for the rest of the run. It widens the
 * root's event mask so the maps, restackings and ends of top-level windows reach it, and moves
 * each notification window above the program's lowest full-screen top level to just below that
 * window. Two maps keep, per window, whether it is a notification and how often it has been
 * lowered.
 */
#include "x11/WindowDecorations.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include "x11/FrameExtents.h"
#include "x11/Xcb.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The Motif window manager hint: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsDecorations = 2;
// Bits of the decorations field, which the manager reads only when the flags field holds
// kHintsDecorations.
constexpr std::uint32_t kDecorBorder = 2;
constexpr std::uint32_t kDecorResizeHandle = 4;
constexpr std::uint32_t kDecorTitle = 8;

}  // namespace

// Replaces any window type written before; the two values are the dialog type and then the normal
// one, in order of preference.
void AskToFloat(QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto atoms = XcbAtoms<3>(c, {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_NORMAL"});
    // A dialog first, for those that know it; a normal window otherwise.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_ATOM, 32, 2, &atoms[1]);
    xcb_flush(c);
}

void SkipTaskBar(QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return;
    // Replace mode drops any states already written on the window.
    const auto atoms = XcbAtoms<3>(c, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // Qt adds its own states (full screen) to these as the window maps.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atoms[0],
                        XCB_ATOM_ATOM, 32, 2, &atoms[1]);
    xcb_flush(c);
}

void AskForNoShadow(QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return;
    // picom's (and compton's) own hint.
    const std::uint32_t none = 0;
    // A CARDINAL of 0 under this property asks for no shadow.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XcbAtom(c, "_COMPTON_SHADOW"), XCB_ATOM_CARDINAL, 32, 1, &none);
    xcb_flush(c);
}

void ShowCaptionOnly(QWidget& window, bool sizeable) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = XcbAtom(c, "_MOTIF_WM_HINTS");
    // With no atom there is no property to write.
    if (property == XCB_ATOM_NONE) return;
    // Qt's list of allowed functions is kept.
    std::array<std::uint32_t, 5> hints{};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, property, 0, 5), nullptr);
    // Only a full five-field value is copied; anything else starts from zeros, so the flags then
    // name decorations alone.
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 20)
        std::memcpy(hints.data(), xcb_get_property_value(r), sizeof hints);
    std::free(r);
    hints[0] |= kHintsDecorations;
    // The decorations field is replaced, not added to: 14 when sizeable (border, resize handle,
    // title), 10 otherwise; the functions and input mode fields stay as read.
    hints[2] = kDecorBorder | kDecorTitle | (sizeable ? kDecorResizeHandle : 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, property, 32, std::uint32_t(hints.size()), hints.data());
    xcb_flush(c);
}

namespace {

// Restacks notification bubbles under the program's full-screen windows whenever a bubble maps, a
// managed window restacks, or LowerAll is called.
class NotificationsBelow : public QAbstractNativeEventFilter {
public:
    explicit NotificationsBelow(xcb_connection_t* c) : c_(c) {
        root_ = RootOf(c);
        type_ = XcbAtom(c, "_NET_WM_WINDOW_TYPE");
        notification_ = XcbAtom(c, "_NET_WM_WINDOW_TYPE_NOTIFICATION");
        // Maps, restackings and ends of the root's children: on top of what the toolkit asked for.
        Freed a{xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr)};
        // The event mask is per client and is replaced, so Qt's own selection is read first and
        // kept; without a reply only substructure notify is set.
        const std::uint32_t mask = (a ? a->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    // Always returns false, so Qt still handles every event.
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == root_) {
                // A bubble mapped again may be lowered again; its count starts over.
                lowered_.erase(map->window);
                Changed(map->window, map->override_redirect);
            }
        } else if (kind == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->event == root_) Changed(configure->window, configure->override_redirect);
        } else if (kind == XCB_DESTROY_NOTIFY) {
            // Destroyed windows leave both maps, whatever their parent.
            notifications_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            lowered_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        }
        return false;
    }

    // Every bubble above this program's full-screen windows goes below them.
    void LowerAll() {
        const std::vector<xcb_window_t> ours = OurTopLevels();
        if (ours.empty()) return;
        // The root's children come in stacking order from bottom to top, so the first of ours
        // found is the lowest, and only windows after it lie above it.
        const std::vector<xcb_window_t> stack = Children();
        const auto lowest = std::find_first_of(stack.begin(), stack.end(), ours.begin(), ours.end());
        if (lowest == stack.end()) return;
        // With the stack desktop, ours A, bubble, ours B, the bubble goes just below A, under
        // both.
        for (auto above = lowest + 1; above != stack.end(); ++above) {
            if (std::find(ours.begin(), ours.end(), *above) != ours.end() || !IsNotification(*above)) continue;
            // A daemon that raises its bubble again whenever it is covered
            // (dunst, where nothing composites) keeps it up: no endless fight.
            if (lowered_[*above]++ >= kMostLowerings) continue;
            // Below it, a bubble's own restacking is not answered again.
            const std::uint32_t values[] = {*lowest, XCB_STACK_MODE_BELOW};
            xcb_configure_window(c_, *above, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
        xcb_flush(c_);
    }

private:
    // A bubble mapped or raised, or one of the managed windows (ours among
    // them) restacked over or under one.
    void Changed(xcb_window_t window, bool overrideRedirect) {
        // Override-redirect windows other than bubbles, such as menus, are passed over; every
        // managed window's change is answered.
        if (!overrideRedirect || IsNotification(window)) LowerAll();
    }

    bool IsNotification(xcb_window_t window) {
        const auto known = notifications_.find(window);
        if (known != notifications_.end()) return known->second;
        // Up to 16 types are read; the answer is kept until the window is destroyed.
        Freed r{xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, type_, XCB_ATOM_ATOM, 0, 16), nullptr)};
        bool is = false;
        if (r && r->format == 32) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.reply));
            is = std::find(types, types + xcb_get_property_value_length(r.reply) / 4, notification_) !=
                 types + xcb_get_property_value_length(r.reply) / 4;
        }
        return notifications_[window] = is;
    }

    std::vector<xcb_window_t> Children() {
        Freed tree{xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr)};
        // On failure the stack is empty and LowerAll finds none of ours above anything.
        if (!tree) return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.reply);
        return {children, children + xcb_query_tree_children_length(tree.reply)};
    }

    // The root's children that hold this program's shown full-screen windows
    // (a window manager's frames, or the windows themselves).
    std::vector<xcb_window_t> OurTopLevels() {
        std::vector<xcb_window_t> tops;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->isMinimized() || !w->isFullScreen()) continue;
            xcb_window_t window = static_cast<xcb_window_t>(w->winId());
            // Climbs parents until the child of the root, which is the manager's frame or the
            // window itself; a failed query leaves the window out.
            for (;;) {
                Freed tree{xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr)};
                if (!tree || tree->parent == XCB_WINDOW_NONE) break;
                if (tree->parent == root_) {
                    tops.push_back(window);
                    break;
                }
                window = tree->parent;
            }
        }
        return tops;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t type_, notification_;
    static constexpr int kMostLowerings = 3;
    std::map<xcb_window_t, bool> notifications_;
    std::map<xcb_window_t, int> lowered_;  // since the bubble was last mapped
};

}  // namespace

void AskToIconify(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = XcbAtom(c, "WM_CHANGE_STATE");
    // The message goes to the root with both substructure masks, where the window manager takes
    // it.
    message.data.data32[0] = 3;  // IconicState
    const xcb_window_t root = RootOf(c);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

void KeepNotificationsBelowFullScreen(const QWidget& window) {
    // Made once and never deleted; it stays installed for the run.
    static NotificationsBelow* guard = nullptr;
    xcb_connection_t* c = XcbConnection();
    // Nothing is done unless a compositing manager draws the window's screen, an answer kept from
    // the first ask.
    if (!c || !qApp || !ScreenComposited(window)) return;
    if (!guard) {
        guard = new NotificationsBelow(c);
        qApp->installNativeEventFilter(guard);
    }
    // Every call lowers at once, not only the first.
    guard->LowerAll();
}
