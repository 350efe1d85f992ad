"""The joke as a recipient meets it: frozen desktop, dodging buttons, keys, Quit."""
import os
import subprocess
import time
import unittest

from harness import Image, Session, jump_tables, main, pixels_changed_outside, wait_same_picture

W, H = 1024, 768
DW, DH = 453, 188                      # the dialog's outer size
L, T = (W - DW) // 2, (H - DH) // 2    # centred
BUTTON = (75, 25)


def pattern(width, height, seed):
    """A desktop with detail everywhere, so any shifted or rescaled pixel shows."""
    rows = []
    for y in range(height):
        rows.append(bytes(c for x in range(width)
                          for c in ((x * 7 + y * 3 + seed) & 255, (x ^ y) & 255, ((x * y) >> 4) & 255)))
    return Image(width, height, b"".join(rows))


def profile(run=""):
    # Only the first line has text: the rows where the buttons dodge stay plain.
    return ("[Application]\nTitle=Prank Test\nLine1=Are you &sure?\n" +
            "".join("Line%d=\n" % n for n in range(2, 8)) +
            "[Buttons]\nExit=Quit\nFirst=Yes!\nSecond=Unsure\nThird=Duh!\n"
            "[Exit]\nRun=%s\n" % run)


def full_lines():
    """Seven lines across the dialog's whole width, the last bold and larger:
    every place a button leaves over them shows whether the line came back."""
    text = "Send the EXE and INI files to a deserving, unsuspecting friend, then wait and see"
    return ("[Application]\nTitle=Prank Test\n" + "".join("Line%d=%d) %s\n" % (n, n, text) for n in range(1, 8)) +
            "[Buttons]\nExit=Quit\nFirst=Yes!\nSecond=Unsure\nThird=Duh!\n"
            "[Font]\nStyle7=bold\nSize7=12\n")


def uniform(img, x, y, w, h):
    region = img.region(x, y, w, h)
    return region == region[:3] * (w * h)


def button_at(img, x, y):
    return not uniform(img, x, y, *BUTTON)


def wait_backdrop(s):
    """Waits until the full-screen window is mapped: the capture is taken by then."""
    # At a fractional scale factor the window may round one pixel past the screen.
    s.wait_for(lambda: any(g[2] >= W and g[3] >= H for g in map(s.geometry, s.windows())), 20, "no backdrop")


def disturb(s):
    """The real desktop changes, and a window passes over the backdrop: what
    the backdrop shows afterwards is its own repaint."""
    s.set_root_picture(pattern(W, H, 99))
    cover = subprocess.Popen(["display", "-geometry", "+10+10", os.path.join(s.tmp, "root.ppm")], env=s.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.wait_for(lambda: s.windows("root.ppm"), 15, "the covering window did not appear")
    cover.kill()
    cover.wait()
    s.wait_for(lambda: not s.windows("root.ppm"), 15, "the covering window did not go")


def outside_equal(a, b, rect):
    """Pixels outside rect (x, y, w, h) are the same in both pictures."""
    x, y, w, h = rect
    if a.region(0, 0, a.width, y) != b.region(0, 0, b.width, y):
        return False
    if a.region(0, y + h, a.width, a.height - y - h) != b.region(0, y + h, b.width, b.height - y - h):
        return False
    return (a.region(0, y, x, h) == b.region(0, y, x, h) and
            a.region(x + w, y, a.width - x - w, h) == b.region(x + w, y, b.width - x - w, h))


def wait_outside_equal(s, before, timeout, message):
    """Waits until the screen outside the dialog equals `before`; a failure
    names the rectangle that differs."""
    try:
        s.wait_for(lambda: outside_equal(s.screenshot(), before, (L, T, DW, DH)), timeout, message)
    except AssertionError:
        shot = s.screenshot()
        diff = [(x, y) for y in range(H) for x in range(W)
                if not (L <= x < L + DW and T <= y < T + DH) and shot.pixel(x, y) != before.pixel(x, y)]
        xs, ys = [d[0] for d in diff], [d[1] for d in diff]
        raise AssertionError("%s: %d pixels differ within x %d..%d, y %d..%d" %
                             (message, len(diff), min(xs), max(xs), min(ys), max(ys)))


class JokeScreen:
    """Runs each test without and with a window manager (see the subclasses below)."""
    window_manager = False

    def session(self, run="", **kw):
        s = Session(W, H, window_manager=self.window_manager, **kw)
        self.addCleanup(s.close)
        s.write_profile("JOSTL.ini", profile(run))
        return s

    def start_joke(self, s):
        s.start()
        wait_backdrop(s)
        # Ready when the Quit button is painted at its home place over the picture.
        s.wait_for(lambda: button_at(s.screenshot(), L + DW - 85, T + 148), 20, "the joke screen did not appear")

    def test_outside_the_dialog_the_screen_stays_as_it_was(self):
        s = self.session()
        s.set_root_picture(pattern(W, H, 0))
        before = s.screenshot()
        self.start_joke(s)
        disturb(s)
        wait_outside_equal(s, before, 10, "the picture outside the dialog differs from the desktop before the start")
        inside = s.screenshot()
        self.assertNotEqual(inside.region(L, T, DW, DH), before.region(L, T, DW, DH), "the dialog is not in the picture")

    def test_a_pointer_move_over_a_joke_button_jumps_to_its_next_place(self):
        s = self.session()
        self.start_joke(s)
        home = (L + 10, T + 148)
        self.assertTrue(button_at(s.screenshot(), *home))
        s.move(home[0] + 37, home[1] + 12)
        first = (L + 10, T + 98)    # entry 1 of ButtonA's table
        s.wait_for(lambda: button_at(s.screenshot(), *first), 10, "ButtonA did not dodge to its first place")
        self.assertTrue(uniform(s.screenshot(), *home, *BUTTON), "ButtonA is still at home")
        s.move(first[0] + 37, first[1] + 12)
        second = (L + 215, T + 98)  # entry 2
        s.wait_for(lambda: button_at(s.screenshot(), *second) and uniform(s.screenshot(), *first, *BUTTON), 10,
                   "ButtonA did not move on to its second place")

    def test_lines_stay_whole_where_buttons_jumped_away(self):
        s = self.session()
        s.write_profile("JOSTL.ini", full_lines())
        s.set_root_picture(pattern(W, H, 3))
        self.start_joke(s)
        first = s.wait_settled((L, T, DW, DH))
        tables, home = jump_tables(W, H, L, T)
        place = dict(home)
        homes = [(x, y) + BUTTON for x, y in home.values()]
        for jump in range(30):
            name = "ABC"[jump % 3]
            x, y = place[name]
            # Buttons may overlap: the pointer goes where no other button covers this one.
            others = [(ox, oy) + BUTTON for other, (ox, oy) in place.items() if other != name]
            s.move(*next((px, py) for py in range(y + 2, y + 24, 4) for px in range(x + 2, x + 74, 4)
                         if not any(ox <= px < ox + ow and oy <= py < oy + oh for ox, oy, ow, oh in others)))
            place[name] = tables[name][jump // 3]
            new = place[name] + BUTTON
            s.wait_for(lambda: s.screenshot().region(*new) != first.region(*new), 10,
                       "Button%s did not jump to %r" % (name, place[name]))
            s.move(2, 2)  # off every place a button takes: one jump per move
            rects = homes + [(x, y) + BUTTON for x, y in place.values()]
            # The button's old place repaints a moment after it moved on.
            wait_same_picture(s, first, rects, 3, "after jump %d (Button%s), outside the buttons" % (jump + 1, name))

    def test_accelerator_letters_hide_joke_buttons(self):
        s = self.session()
        self.start_joke(s)
        s.key("y")      # plain letter: "&Yes!"
        s.wait_for(lambda: uniform(s.screenshot(), L + 10, T + 148, *BUTTON), 10, "the letter did not hide ButtonA")
        s.key("alt+u")  # with Alt: "&Unsure"
        s.wait_for(lambda: uniform(s.screenshot(), L + 115, T + 148, *BUTTON), 10, "Alt+letter did not hide ButtonB")
        self.assertTrue(button_at(s.screenshot(), L + 220, T + 148), "ButtonC went too")
        self.assertIsNone(s.app.poll())

    def test_enter_quits_and_starts_the_command(self):
        s = self.session()
        marker = os.path.join(s.tmp, "ran it")
        s.write_profile("JOSTL.ini", profile('touch "%s"' % marker))
        self.start_joke(s)
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)
        s.wait_for(lambda: os.path.exists(marker), 10, "the command did not run")

    def test_a_command_that_cannot_start_still_quits(self):
        s = self.session(run="no-such-program-anywhere --flag")
        self.start_joke(s)
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)


class WithoutWindowManager(JokeScreen, unittest.TestCase):
    window_manager = False

    def test_a_command_too_long_for_its_field_starts_whole_or_not_at_all(self):
        s = self.session()
        paths = [os.path.join(s.tmp, "long-path-number-%02d-" % n + "p" * 40) for n in range(12)]
        command = "touch " + " ".join(paths)
        self.assertGreater(len(command), 255)
        s.write_profile("JOSTL.ini", profile(command))
        self.start_joke(s)
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)
        time.sleep(1)  # a started command would have touched its files by now
        made = [p for p in paths if os.path.exists(p)]
        self.assertIn(len(made), (0, len(paths)), "a shortened command ran")


    def test_without_a_session_bus_quit_leaves_no_process_behind(self):
        # The D-Bus library would launch a bus of the user's for the asking
        # (dbus-launch and a dbus-daemon) and leave it running. What this
        # start began carries its mark in the environment.
        s = self.session()
        env_file = os.path.join(s.tmp, "command-env")
        s.write_profile("JOSTL.ini", profile('/bin/sh -c "env > \'%s\'"' % env_file))
        for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            s.env.pop(name, None)
        mark = ("JOSTL_E2E_START=%d-%d" % (os.getpid(), time.monotonic_ns())).encode()
        s.env["JOSTL_E2E_START"] = mark.split(b"=", 1)[1].decode()
        self.addCleanup(lambda: [os.kill(pid, 9) for pid, _ in started_by(mark)])
        self.start_joke(s)
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)
        s.wait_for(lambda: os.path.exists(env_file), 10, "the command did not run")
        try:
            s.wait_for(lambda: not started_by(mark), 5, "processes left")
        except AssertionError:
            self.fail("left running after Quit: %s" % started_by(mark))
        # Quit's command finds the session as the user left it: no bus named.
        with open(env_file) as f:
            self.assertNotIn("DBUS_SESSION_BUS_ADDRESS=", f.read())


def started_by(mark):
    """(pid, command line) of the processes whose environment holds `mark`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                found.append((int(pid), f.read().replace(b"\0", b" ").decode(errors="replace").strip()))
        except OSError:
            pass  # ended meanwhile, or another user's
    return found


class WithOpenbox(JokeScreen, unittest.TestCase):
    window_manager = True

    def test_a_click_outside_minimises_and_restoring_shows_the_same_picture(self):
        s = self.session()
        s.write_profile("JOSTL.ini", full_lines())
        s.set_root_picture(pattern(W, H, 5))
        before = s.screenshot()
        self.start_joke(s)
        frozen = s.wait_settled((L, T, DW, DH))
        s.click(L - 1, T + 50)  # one pixel left of the dialog
        s.wait_for(lambda: not s.windows(), 10, "the program's windows are still visible")
        self.assertTrue(outside_equal(s.screenshot(), before, (0, 0, 0, 0)), "the real desktop is not back")
        s.set_root_picture(pattern(W, H, 99))  # the desktop changes meanwhile
        for w in s.task_bar_entries():  # as a task bar would
            s.xdotool("windowactivate", w)
        wait_backdrop(s)
        # The whole frozen screen, the dialog's lines and live buttons included.
        wait_same_picture(s, frozen, [], 15, "after the restore")
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0, "Enter did not quit after the restore")


    def test_the_dialog_is_photographed_with_the_caption_of_the_active_window(self):
        # openbox activates a new window a moment after mapping it; the theme
        # draws an active title bar blue and an inactive one grey. A race, so
        # a few starts.
        for start in range(4):
            with self.subTest(start=start):
                s = self.session()
                self.start_joke(s)

                def active_caption():
                    r, g, b = s.screenshot().pixel(L + 60, T + 8)
                    return b - r > 40
                # The real dialog's frame may linger a moment over the picture,
                # inactive once the backdrop has the keyboard.
                s.wait_for(active_caption, 5, "the caption in the picture is not the active one's")
                s.close()


class UnderLoad(unittest.TestCase):
    """Whatever the order of map, exposure, activation and first paint on a
    busy machine, every start shows the same picture."""

    def test_every_start_on_a_busy_machine_shows_the_same_picture(self):
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(os.cpu_count() or 2)]
        self.addCleanup(lambda: [p.kill() or p.wait() for p in busy])
        for window_manager in (False, True):
            pictures = []
            for start in range(10):
                with self.subTest(window_manager=window_manager, start=start):
                    with Session(W, H, window_manager=window_manager) as s:
                        s.write_profile("JOSTL.ini", full_lines())
                        s.set_root_picture(pattern(W, H, 11))
                        s.start()
                        wait_backdrop(s)
                        s.wait_for(lambda: button_at(s.screenshot(), L + DW - 85, T + 148), 30,
                                   "the joke screen did not appear")
                        shot = s.wait_settled((0, 0, W, H), timeout=30)
                        pictures.append(shot)
                        changed = pixels_changed_outside(pictures[0], shot, [])
                        self.assertEqual(changed, 0, "%d pixels differ from the first start's picture" % changed)


class HighDpi(unittest.TestCase):
    """At every scale factor the picture is painted one to one onto the device."""

    def test_a_window_passing_over_leaves_the_same_picture_at_scale_factors(self):
        for factor in ("1", "1.5", "2"):
            with self.subTest(factor=factor):
                with Session(W, H, env={"QT_SCALE_FACTOR": factor}) as s:
                    s.write_profile("JOSTL.ini", full_lines())
                    s.set_root_picture(pattern(W, H, 23))
                    s.start()
                    wait_backdrop(s)
                    time.sleep(1)
                    frozen = s.wait_settled((0, 0, W, H))
                    disturb(s)  # every pixel of the backdrop exposed once
                    wait_same_picture(s, frozen, [], 10, "after the exposure at scale factor " + factor)

    def test_pixel_exact_at_scale_factors(self):
        # The last case takes the portable capture: the server offers no shared memory.
        for factor, xvfb_args in (("1", ()), ("1.5", ()), ("2", ()), ("1.5", ("-extension", "MIT-SHM"))):
            with self.subTest(factor=factor, xvfb_args=xvfb_args):
                with Session(W, H, env={"QT_SCALE_FACTOR": factor}, xvfb_args=xvfb_args) as s:
                    s.write_profile("JOSTL.ini", profile())
                    s.set_root_picture(pattern(W, H, 17))
                    before = s.screenshot()
                    s.start()
                    f = float(factor)
                    # The dialog and its controls sit around the centre; keep clear of them.
                    dw, dh = int(DW * f) + 8, int(DH * f) + 8
                    rect = ((W - dw) // 2, (H - dh) // 2, dw, dh)
                    wait_backdrop(s)
                    disturb(s)
                    s.wait_for(lambda: not uniform(s.screenshot(), rect[0] + 4, rect[1] + 4, dw - 8, dh - 8)
                               and outside_equal(s.screenshot(), before, rect), 20,
                               "the picture is not pixel-exact at scale factor " + factor)


if __name__ == "__main__":
    main()
