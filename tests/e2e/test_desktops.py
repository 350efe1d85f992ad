"""The photograph on the X11 desktops people run (desktops.py starts them):
composited or not, tiling, with tall caption bars, notification daemons and
task bars. On each, a few starts: the photographed dialog is the one a bare
X server shows inside its client area, opaque, at its designed outer size and
place, with its lines under the caption bar; a notification sent during the
joke is not drawn over it; a click outside minimises; after a restore Enter
quits. A desktop whose packages are missing is skipped."""
import os
import subprocess
import time
import unittest

import desktops
import harness
from harness import Session, main
from test_joke_screen import BUTTON, DH, DW, button_at, pattern, uniform

W, H = 1920, 1080
L, T = (W - DW) // 2, (H - DH) // 2
PROFILE = ("[Application]\nTitle=Prank Test\nLine1=Are you &sure?\nLine2=\nLine3=Think hard about it.\n"
           "Line4=\nLine5=    Choose your answer carefully\nLine6=\nLine7=\n"
           "[Buttons]\nExit=Quit\nFirst=Yes!\nSecond=Unsure\nThird=Duh!\n")
# Rows of the dialog, from its top: the lines as a bare X server shows them
# (line 1 at 30), and the buttons' row with the client area around it.
LINES = (30, 120)
BUTTONS = (140, 181)
SIDE = 8  # the lines' margin; every frame's border is narrower
# Where a caption bar is taller than the dialog allows for, the lines go down
# at most this far.
MOST_SHIFT = 30
STARTS = 3
AROUND = (L - 40, T - 40, DW + 80, DH + 80)  # the dialog and what its frame and shadow may cover


def band(img, rows, shift=0):
    return img.region(L + SIDE, T + rows[0] + shift, DW - 2 * SIDE, rows[1] - rows[0])


def shown_lines_shift(shot, reference):
    """How far below the bare server's place the lines stand; None where they are not there."""
    lines = band(reference, LINES)
    return next((d for d in range(MOST_SHIFT + 1) if band(shot, LINES, d) == lines), None)


def faults(shot, before, reference):
    """What the frozen screen gets wrong about the dialog, as words."""
    found = []
    if band(shot, BUTTONS) != band(reference, BUTTONS):
        if uniform(shot, L + SIDE, T + BUTTONS[0], DW - 2 * SIDE, 4):
            found.append("client area misplaced or buttons missing")
        else:
            found.append("no opaque dialog at its place")
    shift = shown_lines_shift(shot, reference)
    if shift is None:
        found.append("lines missing or misplaced")
    else:
        face = reference.pixel(L + DW // 2, T + LINES[0] - 2)
        above = shot.region(L + SIDE, T + LINES[0] + shift - 3, DW - 2 * SIDE, 3)
        if above != bytes(face) * (len(above) // 3):
            found.append("line 1 over the caption bar")
    for b in (L + 10, L + DW - 85):
        if not button_at(shot, b, T + 148):
            found.append("a button not at its home place (%d)" % b)
            break
    # The frame's edges: the desktop just outside them, the frame just inside.
    mid_x, mid_y = L + DW // 2, T + DH // 2
    # A window manager's shadow, which no hint turns off, darkens the desktop.
    for outside, inside, edge in (((L - 1, mid_y), (L, mid_y), "left"), ((L + DW, mid_y), (L + DW - 1, mid_y), "right"),
                                  ((mid_x, T - 1), (mid_x, T), "top"), ((mid_x, T + DH), (mid_x, T + DH - 1), "bottom")):
        desktop = before.pixel(*outside)
        shadowed = all(a <= b for a, b in zip(shot.pixel(*outside), desktop))
        if not shadowed or shot.pixel(*inside) == before.pixel(*inside):
            found.append("outer edge not at the design's (%s)" % edge)
    return found


def start_joke(s, timeout=30):
    """Starts the joke and returns the settled frozen screen. A compositor
    on software rendering may take a while to draw a new full-screen window:
    until then the screen is still, and empty."""
    s.start()
    s.wait_for(lambda: any(g[2] >= W and g[3] >= H for g in map(s.geometry, s.windows())), timeout,
               "no full-screen window")

    def drawn():
        shot = s.wait_settled((0, 0, W, H), timeout)
        return None if uniform(shot, *AROUND) else shot
    return s.wait_for(drawn, timeout, "nothing shows where the dialog stands")


def minimised(s):
    """Every task bar entry iconic: some managers (mutter) keep such windows mapped."""
    states = [subprocess.run(["xprop", "-id", str(w), "WM_STATE"], env=s.env, capture_output=True, text=True).stdout
              for w in s.task_bar_entries()]
    return states and all("Iconic" in state for state in states)


def wait_keyboard(s, backdrop):
    """Until the window with the keyboard is the backdrop (its place on the
    screen): the program hands it over a moment after a restore."""
    def focused():
        out = subprocess.run(["xdotool", "getwindowfocus"], env=s.env, capture_output=True, text=True).stdout
        return out.strip().isdigit() and s.geometry(int(out)) == backdrop
    s.wait_for(focused, 10, "the backdrop does not get the keyboard")


def stop(s):
    if s.app and s.app.poll() is None:
        s.app.kill()
        s.app.wait()


_reference = []


def reference():
    """The frozen screen without a window manager, the dialog as designed."""
    if not _reference:
        with Session(W, H) as s:
            s.write_profile("JOSTL.ini", PROFILE)
            s.set_root_picture(pattern(W, H, 7))
            start_joke(s)
            s.wait_for(lambda: button_at(s.screenshot(), L + DW - 85, T + 148), 20, "no joke screen")
            _reference.append(s.screenshot())
    return _reference[0]


def open_desktop(name):
    """The desktop, with the joke's file."""
    s = Session(W, H)
    try:
        s.write_profile("JOSTL.ini", PROFILE)
        desktops.start_desktop(s, name)
        # A wallpaper, where the desktop draws the root window's; set once the
        # compositor runs, which then draws it too.
        desktops.set_wallpaper(s, pattern(W, H, 7))
        s.desktop = s.wait_settled(AROUND).region(*AROUND)
    except BaseException:
        s.close()
        raise
    return s


def desktop_back(s):
    """The screen once the last start's windows are gone, faded out where a
    compositor fades."""
    shot = s.screenshot()
    return shot if shot.region(*AROUND) == s.desktop else None


def photograph_starts(s, starts, name=""):
    """Each start's (faults, seconds to the settled picture)."""
    ref = reference()
    results = []
    for _ in range(starts):
        stop(s)
        before = s.wait_for(lambda: desktop_back(s), 15, "the desktop did not come back after the last start")
        t0 = time.monotonic()
        shot = start_joke(s)
        if os.environ.get("JOSTL_MATRIX_SHOTS"):  # for a person to look at
            shot.save(os.path.join(os.environ["JOSTL_MATRIX_SHOTS"], "%s-%d.ppm" % (name, len(results))))
            before.save(os.path.join(os.environ["JOSTL_MATRIX_SHOTS"], "%s-%d-before.ppm" % (name, len(results))))
        results.append((faults(shot, before, ref), time.monotonic() - t0))
    return results


def print_matrix(starts, names=()):
    import collections
    for name in names or desktops.DESKTOPS:
        if desktops.missing(name):
            print("%-9s skipped: %s not installed" % (name, " ".join(desktops.missing(name))))
            continue
        s = open_desktop(name)
        try:
            results = photograph_starts(s, starts, name)
        except AssertionError as e:
            results = [([str(e)], 0)]
        finally:
            s.close()
        good = sum(1 for f, _ in results if not f)
        tally = collections.Counter(x for f, _ in results for x in f)
        seconds = sorted(s for _, s in results)
        print("%-9s %d/%d as designed, start to the settled screen %.2f s (median); %s" % (
            name, good, len(results), seconds[len(seconds) // 2],
            "; ".join("%dx %s" % (n, x) for x, n in tally.items()) or "-"), flush=True)


class Desktop:
    """One desktop, a few starts; the subclasses name it."""
    name = None

    def setUp(self):
        gone = desktops.missing(self.name)
        if gone:
            self.skipTest("not installed: " + " ".join(gone))
        self.s = open_desktop(self.name)
        self.addCleanup(self.s.close)

    def test_the_photograph_and_the_joke(self):
        s = self.s
        for start, (found, _) in enumerate(photograph_starts(s, STARTS)):
            self.assertEqual(found, [], "start %d" % (start + 1))
        frozen = s.screenshot()
        d = desktops.DESKTOPS[self.name]
        # A notification during the joke is not drawn over it, where the
        # daemon does not raise a covered bubble again at once.
        desktops.notify(s)
        time.sleep(1)
        if d["bubble_below"]:
            self.assertTrue(s.wait_settled((0, 0, W, H)).data == frozen.data,
                            "something was drawn over the frozen screen")
        time.sleep(2)  # the bubble has gone
        if d["minimises"]:
            # A click outside minimises; a restore brings the same picture, and Enter quits.
            s.click(L - 20, T + 50)
            s.wait_for(lambda: minimised(s), 10, "a click outside did not minimise")
            for w in s.task_bar_entries():
                s.xdotool("windowactivate", w)
            s.wait_for(lambda: s.screenshot().data == frozen.data, 15, "the restored screen is not the frozen one")
            wait_keyboard(s, (0, 0, W, H))
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)


class TwoMonitors:
    """Two monitors, the primary on the right: the dialog, and the backdrop
    full screen, on the primary, a cover full screen on the other; nothing
    (IceWM's task bar, its clock) moves over the frozen screen; a click on
    the other monitor minimises every window; after a restore the same
    picture, the keyboard the backdrop's, and Enter quits. The subclasses
    name the desktop and how its X server makes the monitors."""
    name = None
    MONITORS = (("Left", "1024/270x768/203+0+0", "screen"), ("*Right", "1024/270x768/203+1024+0", "none"))
    OUTPUTS = ((1024, 768, 0, 0, False), (1024, 768, 1024, 0, True))  # the first output is not the primary
    BACKDROP, COVER = (1024, 0, 1024, 768), (0, 0, 1024, 768)

    def session(self):
        return Session(2048, 768, monitors=self.MONITORS)

    def test_both_monitors_minimise_restore_and_enter(self):
        if desktops.missing(self.name):
            self.skipTest("not installed: " + " ".join(desktops.missing(self.name)))
        s = self.session()
        self.addCleanup(s.close)
        s.write_profile("JOSTL.ini", PROFILE)
        desktops.start_desktop(s, self.name)
        s.start()
        try:
            s.wait_for(lambda: {self.BACKDROP, self.COVER} <= set(map(s.geometry, s.windows())), 30, "")
        except AssertionError:
            self.fail("the backdrop and the cover are not each on their own monitor: %s" % sorted(
                g for g in map(s.geometry, s.windows()) if g[2] >= 1024))
        frozen = s.wait_settled((0, 0, 2048, 768))
        time.sleep(2.5)  # a task bar's clock would have moved on
        self.assertTrue(s.screenshot().data == frozen.data, "something moves over the frozen screen")
        # One joke, one task bar entry: the cover is part of the backdrop.
        self.assertEqual(len(s.task_bar_entries()), 1, "a task bar lists the cover as a window of its own")
        s.click(500, 300)  # on the other monitor
        s.wait_for(lambda: not s.windows(), 10, "a click on the other monitor did not minimise everything")
        for w in s.task_bar_entries():
            s.xdotool("windowactivate", w)
        s.wait_for(lambda: s.screenshot().data == frozen.data, 10, "the restored screen is not the frozen one")
        wait_keyboard(s, self.BACKDROP)
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)


class TwoMonitorsUnderIceWM(TwoMonitors, unittest.TestCase):
    name = "icewm"


class TwoOutputs(TwoMonitors):
    """xfwm4 and KWin know monitors by their outputs: one split off Xvfb's
    single output is none to them."""

    def session(self):
        why = harness.xorg_outputs_missing()
        if why:
            self.skipTest(why)
        return Session(outputs=self.OUTPUTS)


class TwoMonitorsUnderXfwm4(TwoOutputs, unittest.TestCase):
    name = "xfwm4"


class TwoMonitorsUnderKWin(TwoOutputs, unittest.TestCase):
    name = "kwin"


for _name in desktops.DESKTOPS:
    globals()["Test_" + _name] = type("Test_" + _name, (Desktop, unittest.TestCase), {"name": _name})
del _name

if __name__ == "__main__":
    main()
