/* A resident pointer for a headless wlroots seat, which has no devices:
 * reads commands from standard input and answers "ok" once the compositor
 * has them.
 *   move X Y        pointer to (X, Y) of the layout
 *   click [BUTTON]  press and release (left: 272)
 * Started with the layout's width and height. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <wayland-client.h>

#include "virtual-pointer-client-protocol.h"
// The scanner's glue, after the header that declares its tables extern.
#include "virtual-pointer-protocol.c"

// Holds the first wl_seat the registry advertises and stays null if none is advertised. It is
// passed unchanged to create_virtual_pointer.
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

// Runs once for each global announced during the first roundtrip. Later seats are ignored, so the
// first one wins. A second virtual pointer manager would replace the first binding. Both
// interfaces are bound at version 1.
static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

// Removals are ignored, so the seat and manager bound earlier stay in use for the rest of the run.
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

// Event timestamp in milliseconds from the monotonic clock. The cast keeps the low 32 bits, so the
// value wraps after 2^32 ms, about 49.7 days.
static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    // atoi yields 0 for text that is not a number. These extents scale absolute motion: with 1920
    // and 1080, "move 960 540" puts the pointer at the centre of the layout.
    const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    // The roundtrip makes the compositor send its globals and run global() before the manager is
    // checked.
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    // Waits until the compositor has created the pointer, so "ready" is printed only after that.
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        // button is reset to 272 on every line, so a bare "click" always presses the left button.
        unsigned x, y, button = 272;
        // Both numbers must parse. "move 5" falls through to the unknown-command branch and ends
        // the program.
        if (sscanf(line, "move %u %u", &x, &y) == 2) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (strncmp(line, "click", 5) == 0) {
            sscanf(line, "click %u", &button);
            // Each state change gets its own frame, so press and release arrive as separate
            // pointer events.
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else {
            fprintf(stderr, "unknown command: %s", line);
            return 2;
        }
        // The roundtrip returns only after the compositor has handled every request sent above,
        // which is what "ok" promises. A negative result means the connection failed.
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("ok\n");
        fflush(stdout);
    }
    // Reached when standard input ends.
    wl_display_disconnect(display);
    return 0;
}
