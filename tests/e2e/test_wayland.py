"""The joke in a Wayland session, as a recipient meets it: the desktop
photographed before any window exists (sway: by the compositor's screencopy,
without the pointer), the dialog drawn on the frozen picture, the same live
controls; and the message where the desktop gives no picture.

Under sway (headless) with Qt on Wayland itself and through Xwayland; under
weston, which has neither screencopy nor a portal that can take screenshots.
"""
import json
import os
import subprocess
import time
import unittest

from harness import Image, Session, main
from wayland_session import Sway, Weston, missing

W, H = 1920, 1080
DW, DH = 453, 188
L, T = (W - DW) // 2, (H - DH) // 2
BUTTON = (75, 25)
PARK = (W - 1, H - 1)       # the pointer waits in a corner; screenshots leave that corner out
CURSOR = (W - 64, H - 64, 64, 64)
STARTS = int(os.environ.get("JOSTL_WAYLAND_STARTS", "20"))  # of the joke on two outputs, half through Xwayland
PROFILE = ("[Application]\nTitle=Prank Test\nLine1=Are you &sure?\n" + "".join("Line%d=\n" % n for n in range(2, 8)) +
           "[Buttons]\nExit=Quit\nFirst=Yes!\nSecond=Unsure\nThird=Duh!\n[Exit]\nRun=%s\n")
# Seven lines across the dialog's width (the seventh bold and larger), where
# the buttons jump over them.
WIDE = ("[Application]\nTitle=Prank Test\n" +
        "".join("Line%d=%d) Every word of this line runs across the whole width of the dialog box\n" % (n, n)
                for n in range(1, 8)) +
        "[Font]\nStyle7=bold\nSize7=12\n[Buttons]\nExit=Quit\nFirst=Yes!\nSecond=Unsure\nThird=Duh!\n[Exit]\nRun=%s\n")
CLOCK = "#!/bin/sh\nwhile :; do printf '\\r%s' \"$(date +%T.%N)\"; sleep 0.05; done\n"

REASON = missing()
if REASON:
    print("Wayland tests skipped: " + REASON)


def uniform(img, x, y, w, h):
    region = img.region(x, y, w, h)
    return region == region[:3] * (w * h)


def button_at(img, x, y):
    return not uniform(img, x, y, *BUTTON)


def crop(img, box):
    x, y, w, h = box
    return Image(w, h, img.region(x, y, w, h))


def changed_box(a, b, holes=()):
    """Bounding box (x, y, w, h) of the pixels that differ outside the
    rectangles in holes, or None."""
    if holes:
        diff = differing(a, b, holes)
        if not diff:
            return None
        xs, ys = [p[0] for p in diff], [p[1] for p in diff]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    rows = [y for y in range(a.height) if a.region(0, y, a.width, 1) != b.region(0, y, b.width, 1)]
    if not rows:
        return None
    cols = [x for x in range(a.width)
            if a.region(x, rows[0], 1, rows[-1] - rows[0] + 1) != b.region(x, rows[0], 1, rows[-1] - rows[0] + 1)]
    return cols[0], rows[0], cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1


def jump_tables(w=W, h=H):
    """Where each joke button jumps, in turn, on the dialog centred on a w x h
    screen: the first two places by the dialog, then a fixed random series."""
    l, t = (w - DW) // 2, (h - DH) // 2
    bw, bh = BUTTON
    a, b, c = [(l + 10 + 105 * n, t + 148) for n in range(3)]
    tables = [[a[0], a[1] - 2 * bh], [c[0] - 5, a[1] - 2 * bh]], [[b[0], b[1] - 2 * bh], [b[0] - bw - 24, b[1] - bh // 2]], \
        [[l + DW - 80, c[1] - 3 * bh], [c[0] + 10, c[1] - 2 * bh]]
    tables = [[tuple(p) for p in table] for table in tables]
    state = 0
    for _ in range(2, 32):
        for table in tables:
            place = []
            for extent, size in ((w, bw), (h, bh)):
                state = (state * 134775813 + 1) & 0xFFFFFFFF
                place.append(((state * (extent - 200)) >> 32) + 100 - size)
            table.append(tuple(place))
    return tables


def settled(desktop):
    """The screen once two screenshots in a row agree."""
    shots = [desktop.screenshot()]

    def same():
        shots.append(desktop.screenshot())
        return shots[-1].region(0, 0, shots[-1].width, shots[-1].height) == \
            shots[-2].region(0, 0, shots[-2].width, shots[-2].height)
    Session.wait_for(same, 10, "the screen does not settle")
    return shots[-1]


def windows(node):
    """The application windows in a sway tree."""
    if node.get("pid"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from windows(child)


def find_window(tree, name):
    return next(w for w in windows(tree) if w.get("name") == name)


def differing(a, b, holes):
    """Pixels where the pictures differ outside the rectangles in holes."""
    def inside(x, y):
        return any(hx <= x < hx + hw and hy <= y < hy + hh for hx, hy, hw, hh in holes)
    out = []
    for y in range(a.height):
        if a.region(0, y, a.width, 1) == b.region(0, y, b.width, 1):
            continue
        out += [(x, y) for x in range(a.width) if a.pixel(x, y) != b.pixel(x, y) and not inside(x, y)]
    return out


@unittest.skipIf(REASON, REASON or "")
class SwayJoke:
    platform = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Sway(W, H)
        print("%s: the screenshot backend answered its first request in %.1f s" %
              (cls.platform, cls.desktop.warm_up_seconds))
        d = cls.desktop
        clock = os.path.join(d.home, "clock.sh")
        with open(clock, "w") as f:
            f.write(CLOCK)
        os.chmod(clock, 0o755)
        # A live clock in a terminal: the desktop goes on changing under the joke.
        d.spawn(["weston-terminal", "--shell=" + clock], log="terminal.log")
        d.move(*PARK)
        first = d.screenshot()
        cls.clock = Session.wait_for(lambda: changed_box(first, d.screenshot()), 20, "the clock does not run")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def start(self, *args, run="", env=None, profile=PROFILE):
        d = self.desktop
        profile_dir = os.path.join(d.home, ".config", "jostl")
        os.makedirs(profile_dir, exist_ok=True)
        with open(os.path.join(profile_dir, "JOSTL.ini"), "w") as f:
            f.write(profile % run)
        for path in (d.home, os.path.join(d.home, ".config"), profile_dir, os.path.join(profile_dir, "JOSTL.ini")):
            if os.getuid() == 0:
                os.chown(path, 65534, 65534)
        env = dict(d.env, QT_QPA_PLATFORM=self.platform, **(env or {}))
        if self.platform == "wayland":
            env.pop("DISPLAY", None)
        app = d.spawn([d.runnable(os.environ["JOSTL_BINARY"]), *args], env=env, log="app.log")
        self.addCleanup(lambda: app.poll() is None and (app.kill(), app.wait()))
        return app

    def start_joke(self, run="", profile=PROFILE):
        app = self.start(run=run, profile=profile)
        d = self.desktop
        # Ready when the Quit button stands at its home place on the drawn dialog.
        Session.wait_for(lambda: app.poll() is not None or button_at(d.screenshot(), L + DW - 85, T + 148), 30,
                         "the joke screen did not appear")
        self.assertIsNone(app.poll(), "the program ended: " + d.logs()[-2000:])
        return app

    def wait_exit(self, app, timeout=15):
        try:
            return app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def test_the_desktop_freezes_with_the_drawn_dialog_on_it(self):
        d = self.desktop
        before = d.screenshot()
        app = self.start_joke()
        frozen = d.screenshot()
        time.sleep(1.5)
        later = d.screenshot()
        self.assertEqual(differing(frozen, later, [CURSOR]), [], "the frozen screen changed: the clock still runs")
        # Outside the dialog and the running clock, the picture is the desktop.
        holes = [(L, T, DW, DH), CURSOR, self.clock]
        diff = differing(frozen, before, holes)
        self.assertEqual(diff[:5], [], "%d pixels differ from the desktop outside the dialog" % len(diff))
        # The drawn dialog: a caption bar across the top, the client area below in one colour.
        self.assertNotEqual(frozen.pixel(L + DW // 2, T + 10), frozen.pixel(L + DW // 2, T + 140))
        self.assertTrue(uniform(frozen, L + 10, T + 122, DW - 20, 20), "the client area is not plain")
        self.assertIsNone(app.poll())

    def test_no_pointer_is_frozen_into_the_joke(self):
        d = self.desktop
        spot = (W - 300, H - 250)   # over the desktop, away from the dialog and the clock
        box = (spot[0] - 40, spot[1] - 40, 80, 80)
        d.move(*PARK)
        clean = d.screenshot()
        d.move(*spot)
        self.assertNotEqual(d.screenshot().region(*box), clean.region(*box), "the pointer does not show here")
        self.start_joke()
        d.move(*PARK)
        Session.wait_for(lambda: d.screenshot().region(*box) == clean.region(*box), 5,
                         "a pointer is frozen into the joke where it stood at the start")

    def test_a_joke_button_jumps_to_its_table_place(self):
        d = self.desktop
        self.start_joke()
        home, first = (L + 10, T + 148), (L + 10, T + 98)   # ButtonA at home and at entry 1 of its table
        d.move(home[0] + 30, home[1] + 10)
        d.move(home[0] + 37, home[1] + 12)
        Session.wait_for(lambda: button_at(d.screenshot(), *first), 10, "ButtonA did not jump to its first place")
        d.move(*PARK)
        self.assertTrue(uniform(d.screenshot(), *home, *BUTTON), "ButtonA is still at home")

    def test_the_first_frame_shown_is_the_frozen_screen(self):
        # Sampled as fast as the compositor copies it, the dialog's place
        # shows the desktop, then the frozen dialog with its lines and
        # buttons: never a bare dialog first (through Xwayland the window's
        # background shows before Qt's first paint).
        d = self.desktop
        d.move(*PARK)
        box = (L, T, DW, DH)
        desktop = d.screenshot(box)
        for start in range(3):
            app = self.start(profile=WIDE)
            frames = [d.screenshot(box)]
            while not (button_at(frames[-1], DW - 85, 148) or app.poll() is not None):
                frames.append(d.screenshot(box))
                self.assertLess(len(frames), 1000, "the joke screen did not appear")
            frozen = settled(d)
            frozen = crop(frozen, box)
            shown = [f for f in frames if f.region(0, 0, DW, DH) != desktop.region(0, 0, DW, DH)]
            odd = [n for n, f in enumerate(shown) if differing(f, frozen, [])]
            self.assertEqual(odd, [], "start %d: %d of %d frames before the frozen screen were something else" %
                             (start, len(odd), len(shown)))
            d.key("Return")
            self.assertEqual(self.wait_exit(app), 0)

    def test_the_picture_stays_whole_under_30_jumps(self):
        # Wherever a button was, the photograph with the dialog's lines shows
        # again: after each jump every pixel outside the buttons' current and
        # home places is the first frozen picture's.
        d = self.desktop
        app = self.start_joke(profile=WIDE)
        d.move(*PARK)
        first = settled(d)
        tables = jump_tables()
        homes = [(L + 10 + 105 * b, T + 148) for b in range(3)]
        holes = [(*h, *BUTTON) for h in homes] + [(L + DW - 85, T + 148, *BUTTON), CURSOR]
        places = list(homes)
        for jump in range(30):
            b = jump % 3
            x, y = places[b]
            # A spot of this button that no other covers.
            others = [p for o, p in enumerate(places) if o != b]
            spot = next((x + dx, y + dy) for dy in (12, 5, 20) for dx in (37, 10, 65)
                        if not any(px <= x + dx < px + BUTTON[0] and py <= y + dy < py + BUTTON[1] for px, py in others))
            before = d.screenshot()
            left = lambda: d.screenshot().region(x, y, *BUTTON) != before.region(x, y, *BUTTON)
            # Resting on it until it jumps: Qt on X takes only the last of a
            # burst of moves, and a burst ending away from it moves nothing.
            for attempt in range(3):
                for step in (-6, -3, 0):
                    d.move(spot[0] + step, spot[1] + step // 3)
                try:
                    Session.wait_for(left, 2, "")
                    break
                except AssertionError:
                    pass
            else:
                self.fail("button %d did not jump from %r (jump %d)" % (b, (x, y), jump))
            d.move(*PARK)
            places[b] = tables[b][jump // 3]
            shot = settled(d)
            diff = differing(first, shot, holes + [(*p, *BUTTON) for p in places])
            self.assertEqual(diff[:5], [], "%d pixels of the picture lost after jump %d" % (len(diff), jump))
        self.assertIsNone(app.poll())

    def test_enter_quits_and_starts_the_command(self):
        d = self.desktop
        mark = os.path.join(d.home, "ran-" + self.platform)
        app = self.start_joke(run="touch " + mark)
        d.key("Return")
        self.assertEqual(self.wait_exit(app), 0)
        Session.wait_for(lambda: os.path.exists(mark), 10, "the command did not run")

    def test_the_editor_is_an_ordinary_window(self):
        d = self.desktop
        app = self.start("/c")
        Session.wait_for(lambda: '"name": "Prank Test"' in d.swaymsg("-t", "get_tree"), 20, "no editor window")
        editor = find_window(json.loads(d.swaymsg("-t", "get_tree")), "Prank Test")
        self.assertEqual(editor["fullscreen_mode"], 0, "the editor covers the screen")
        self.assertEqual(sum(1 for _ in windows(json.loads(d.swaymsg("-t", "get_tree")))), 2,
                         "a window besides the terminal and the editor")
        d.swaymsg('[title="^Prank Test$"] kill')
        self.assertEqual(self.wait_exit(app), 0)

    def test_without_a_session_bus_screencopy_still_serves(self):
        # The compositor photographs the desktop itself: no portal, no bus.
        d = self.desktop
        mark = os.path.join(d.home, "ran-nobus-" + self.platform)
        app = self.start(run="touch " + mark,
                         env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(d.home, "no-bus")})
        Session.wait_for(lambda: app.poll() is not None or button_at(d.screenshot(), L + DW - 85, T + 148), 30,
                         "the joke screen did not appear")
        self.assertIsNone(app.poll(), "the program ended: " + d.logs()[-2000:])
        d.key("Return")
        self.assertEqual(self.wait_exit(app), 0)
        Session.wait_for(lambda: os.path.exists(mark), 10, "the command did not run")


class NativeWayland(SwayJoke, unittest.TestCase):
    platform = "wayland"


class ThroughXwayland(SwayJoke, unittest.TestCase):
    platform = "xcb"


@unittest.skipIf(REASON, REASON or "")
class TwoOutputs(unittest.TestCase):
    """Two outputs side by side, a clock running on the second while the user
    works on the first: the joke freezes both, its dialog on the first, the
    second covered by its own picture (an overlay of the compositor's: sway
    leaves two full-screen windows shown together both unmapped). The dialog
    opens on the output the user works on."""
    w, h = 1024, 768

    @classmethod
    def setUpClass(cls):
        w, h = cls.w, cls.h
        cls.desktop = d = Sway(w, h, outputs=2)
        clock = os.path.join(d.home, "clock.sh")
        with open(clock, "w") as f:
            f.write(CLOCK)
        os.chmod(clock, 0o755)
        d.swaymsg("focus output HEADLESS-2")
        d.spawn(["weston-terminal", "--shell=" + clock], log="terminal.log")
        d.move(2 * w - 1, h - 1)
        first = d.screenshot()
        cls.clock = Session.wait_for(lambda: changed_box(first, d.screenshot()), 20, "the clock does not run")
        if cls.clock[0] < w:
            raise AssertionError("the clock is not on the second output: %r" % (cls.clock,))
        profile_dir = os.path.join(d.home, ".config", "jostl")
        os.makedirs(profile_dir)
        with open(os.path.join(profile_dir, "JOSTL.ini"), "w") as f:
            f.write(PROFILE % "")
        if os.getuid() == 0:
            for path in (os.path.join(d.home, ".config"), profile_dir):
                os.chown(path, 65534, 65534)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def test_natively(self):
        self.run_joke("wayland")

    def test_through_xwayland(self):
        self.run_joke("xcb")

    def start(self, platform, left):
        """The joke, up with its Quit button on the output starting at `left`."""
        d, w, h = self.desktop, self.w, self.h
        env = dict(d.env, QT_QPA_PLATFORM=platform)
        if platform == "wayland":
            env.pop("DISPLAY", None)
        app = d.spawn([d.runnable(os.environ["JOSTL_BINARY"])], env=env, log="app.log")
        self.addCleanup(lambda: app.poll() is None and (app.kill(), app.wait()))
        l, t = left + (w - DW) // 2, (h - DH) // 2
        Session.wait_for(lambda: app.poll() is not None or button_at(d.screenshot(), l + DW - 85, t + 148), 30,
                         "the joke screen did not appear")
        self.assertIsNone(app.poll(), "the program ended: " + d.logs()[-2000:])
        return app

    def quit_by_enter(self, app):
        self.desktop.key("Return")
        try:
            self.assertEqual(app.wait(10), 0)
        except subprocess.TimeoutExpired:
            raise AssertionError("Enter did not quit: " + self.desktop.logs()[-2000:])

    def test_the_dialog_opens_where_the_user_works(self):
        # Working on the second output, the user gets the joke there, with
        # the keyboard (sway gives none to a window opened on another output).
        d, w, h = self.desktop, self.w, self.h
        d.swaymsg("focus output HEADLESS-2")
        app = self.start("wayland", w)
        frozen = d.screenshot()
        self.assertTrue(uniform(frozen, w + (w - DW) // 2 + 10, (h - DH) // 2 + 122, DW - 20, 20),
                        "no dialog on the second output")
        self.quit_by_enter(app)

    def run_joke(self, platform):
        d, w, h = self.desktop, self.w, self.h
        second = (w, 0, w, h)
        clock = self.clock
        # The user works on the first output: new windows open there.
        d.swaymsg("focus output HEADLESS-1")
        before = d.screenshot()
        app = self.start(platform, 0)
        l, t = (w - DW) // 2, (h - DH) // 2

        # Both outputs frozen: the clock on the second stops. (The pointer
        # parked in the second's corner: focusing the first put it in its middle.)
        d.move(2 * w - 1, h - 1)
        cursor = (2 * w - 64, h - 64, 64, 64)
        frozen = d.screenshot()
        time.sleep(1.5)
        later = d.screenshot()
        self.assertEqual(differing(frozen, later, [cursor])[:5], [], "an output follows the live desktop")
        # The dialog on the first; the second shows its own picture, the
        # clock as it stood.
        self.assertTrue(uniform(frozen, l + 10, t + 122, DW - 20, 20), "no dialog on the first output")
        self.assertNotEqual(frozen.region(*clock), before.region(*clock), "the clock was not photographed running")
        diff = differing(crop(frozen, second), crop(before, second), [(clock[0] - w, clock[1], clock[2], clock[3])])
        self.assertEqual(diff[:5], [], "%d pixels of the second output differ from its picture" % len(diff))

        # A click on the second output's cover is a click outside the dialog:
        # the covers go with the minimise (sway minimises no window, so the
        # backdrop stays, with the keyboard), and the clock runs there again.
        d.click(w + 500, 300)
        def ticking():
            a = d.screenshot()
            time.sleep(0.3)
            return a.region(*clock) != d.screenshot().region(*clock)
        Session.wait_for(ticking, 10, "the second output stays frozen after a click on it")
        self.assertIsNone(app.poll(), "the click ended the program")
        tree = json.loads(d.swaymsg("-t", "get_tree"))
        self.assertTrue(find_window(tree, "Prank Test")["focused"], "the backdrop lost the keyboard")
        # The user works on the second output, then comes back to the joke
        # (sway's restore): both outputs frozen again, as they were.
        d.click(clock[0] + 20, clock[1] + 20)
        Session.wait_for(lambda: find_window(json.loads(d.swaymsg("-t", "get_tree")), "Wayland Terminal")["focused"], 10,
                         "the terminal did not take the keyboard")
        time.sleep(1)  # a moment's work there: Qt on X takes a focus loss as such after 100 ms
        d.swaymsg('[title="^Prank Test$"] focus')
        d.move(2 * w - 1, h - 1)
        try:
            Session.wait_for(lambda: not differing(frozen, d.screenshot(), [cursor]), 10, "")
        except AssertionError:
            shot = d.screenshot()
            diff = differing(frozen, shot, [cursor])
            raise AssertionError("%d pixels differ from the frozen screen after the return, first %r" % (len(diff), diff[:3]))
        self.quit_by_enter(app)

    def test_the_keyboard_is_the_backdrops_at_every_start(self):
        # Enter quits at once, whichever platform, however the start went.
        d, w = self.desktop, self.w
        d.swaymsg("focus output HEADLESS-1")
        for n in range(STARTS):
            platform = ("wayland", "xcb")[n % 2]
            with self.subTest(start=n, platform=platform):
                self.quit_by_enter(self.start(platform, 0))


@unittest.skipIf(REASON, REASON or "")
class WestonWithoutScreenshots(unittest.TestCase):
    def test_the_message_says_so_and_the_program_ends_with_1(self):
        d = Weston(1024, 768)
        self.addCleanup(d.close)
        profile_dir = os.path.join(d.home, ".config", "jostl")
        os.makedirs(profile_dir)
        with open(os.path.join(profile_dir, "JOSTL.ini"), "w") as f:
            f.write(PROFILE % "")
        if os.getuid() == 0:
            for path in (os.path.join(d.home, ".config"), profile_dir):
                os.chown(path, 65534, 65534)
        time.sleep(1)
        before = d.screenshot()
        app = d.spawn([d.runnable(os.environ["JOSTL_BINARY"])], env=dict(d.env, QT_QPA_PLATFORM="wayland"), log="app.log")
        self.addCleanup(lambda: app.poll() is None and (app.kill(), app.wait()))
        # Below weston's panel, whose clock may turn meanwhile.
        below_panel = lambda img: Image(img.width, img.height - 40, img.region(0, 40, img.width, img.height - 40))
        box = Session.wait_for(lambda: changed_box(below_panel(before), below_panel(d.screenshot())), 20,
                               "no message appeared")
        self.assertIsNone(app.poll(), "the program ended without a message")
        # A message box, not a frozen or blank screen.
        self.assertLess(box[2] * box[3], 1024 * 768 // 4, "something covers the screen: %r" % (box,))
        d.key("Return")
        try:
            self.assertEqual(app.wait(10), 1)
        except subprocess.TimeoutExpired:
            raise AssertionError("the message did not close: " + d.logs()[-2000:])


if __name__ == "__main__":
    main()
