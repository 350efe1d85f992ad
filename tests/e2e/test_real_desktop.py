"""The illusion on real desktops: the designed font, the frame, the editor's
keys without a window manager, and more than one monitor."""
import collections
import subprocess
import time
import unittest

from harness import Session, main, wait_same_picture
import test_config_editor
from test_joke_screen import DH, DW, button_at, outside_equal, pattern, profile

W, H = 1024, 768
L, T = (W - DW) // 2, (H - DH) // 2
LINES = (L + 8, T + 30, DW - 16, 115)  # where the seven lines stand, above the buttons

# Motif hint fields: flags, functions, decorations.
HINT_DECORATIONS = 2
DECOR_BORDER, DECOR_RESIZE_HANDLE, DECOR_TITLE = 2, 4, 8


def wait_joke_screen(s, left=L, top=T):
    """Until the Quit button is painted at its home place over the picture."""
    s.wait_for(lambda: button_at(s.screenshot(), left + DW - 85, top + 148), 20, "the joke screen did not appear")


def text_pixels(img, rect):
    """(x, y) of every pixel in rect that differs from the rect's most common colour."""
    x0, y0, w, h = rect
    counts = collections.Counter(img.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w))
    background = counts.most_common(1)[0][0]
    return [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if img.pixel(x, y) != background]


def bands(img, rect):
    """The text of each line as (bytes of its bounding box, its width), top to bottom."""
    pixels = text_pixels(img, rect)
    rows = sorted({y for _, y in pixels})
    groups, current = [], [rows[0]]
    for y in rows[1:]:
        if y == current[-1] + 1:
            current.append(y)
        else:
            groups.append(current)
            current = [y]
    groups.append(current)
    result = []
    for g in groups:
        xs = [x for x, y in pixels if g[0] <= y <= g[-1]]
        result.append((img.region(min(xs), g[0], max(xs) - min(xs) + 1, len(g)), max(xs) - min(xs) + 1))
    return result


def motif_hints(s, window):
    out = subprocess.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"], env=s.env, capture_output=True,
                         text=True).stdout
    return [int(v, 16) for v in out.split("=", 1)[1].split(",")] if "=" in out else []


class DesignedFont(unittest.TestCase):
    def test_the_instruction_lines_fit_in_the_dialog(self):
        with Session(W, H) as s:
            s.start()  # no file: the instruction screen
            s.wait_window("^Jostlemaker$")
            wait_joke_screen(s)
            rightmost = max(x for x, _ in text_pixels(s.screenshot(), LINES))
            # A line cut at the edge paints up to its last column.
            self.assertLess(rightmost - LINES[0], LINES[2] - 1,
                            "text reaches %d of %d pixels" % (rightmost - LINES[0] + 1, LINES[2]))

    def test_a_face_not_installed_shows_in_the_windows_font(self):
        text = "Quick brown foxes"
        with Session(W, H) as s:
            s.write_profile("JOSTL.ini", "[Application]\nTitle=Fonts\nLine1=%s\nLine2=%s\nLine3=%s\n"
                            "Line4=\nLine5=\nLine6=\nLine7=\n[Buttons]\nExit=Quit\nFirst=Yes\n"
                            "[Font]\nName1=No Such Face Anywhere\nSize1=8\nName2=MS San Serif\nSize2=8\n"
                            "Name3=DejaVu Sans\nSize3=8\n" % (text, text, text))
            s.start()
            wait_joke_screen(s)
            unknown, designed, other = bands(s.screenshot(), LINES)
            # Compared as pictures; the widths tell the faces apart in a failure.
            self.assertTrue(unknown == designed, "the unknown face is not drawn in the window's font: widths %d, %d"
                            % (unknown[1], designed[1]))
            self.assertTrue(unknown != other, "the window's font is the font system's fallback: widths %d, %d"
                            % (unknown[1], other[1]))

    def test_a_bold_line_has_heavier_stems_than_a_regular_one(self):
        # Capital I's at 24 points: in each line's middle row, every run of ink is one stem.
        with Session(W, H) as s:
            s.write_profile("JOSTL.ini", "[Application]\nTitle=Fonts\nLine1=I I I I\nLine2=I I I I\n"
                            "Line3=\nLine4=\nLine5=\nLine6=\nLine7=\n[Buttons]\nExit=Quit\nFirst=Yes\n"
                            "[Font]\nName1=MS Sans Serif\nSize1=24\nName2=MS Sans Serif\nSize2=24\nStyle2=bold\n")
            s.start()
            wait_joke_screen(s)
            shot = s.screenshot()
            regular, bold = (stems(shot, band) for band in line_bands(shot))
            self.assertEqual((len(regular), len(bold)), (4, 4), (regular, bold))
            self.assertGreater(min(bold), max(regular), "stems: regular %r, bold %r" % (regular, bold))


def line_bands(img):
    """(top, bottom) of each line's ink, top to bottom."""
    rows = sorted({y for _, y in text_pixels(img, LINES)})
    bands, top = [], rows[0]
    for a, b in zip(rows, rows[1:] + [None]):
        if b != a + 1:
            bands.append((top, a))
            top = b
    return bands


def stems(img, band):
    """Widths of the runs of dark pixels across a band's middle row."""
    y = (band[0] + band[1]) // 2
    runs, run = [], 0
    for x in range(LINES[0], LINES[0] + LINES[2]):
        if sum(img.pixel(x, y)) < 3 * 128:
            run += 1
        elif run:
            runs.append(run)
            run = 0
    return runs


class CaptionBarOnly(unittest.TestCase):
    """The dialog and the title dialog ask for a border and a caption bar, no icons."""

    def assert_caption_only(self, hints, sizeable):
        self.assertTrue(hints and hints[0] & HINT_DECORATIONS, hints)
        self.assertEqual(hints[2], DECOR_BORDER | DECOR_TITLE | (DECOR_RESIZE_HANDLE if sizeable else 0))

    def test_the_dialogs_hints(self):
        with Session(W, H, window_manager=True) as s:
            s.write_profile("JOSTL.ini", "[Application]\nTitle=Prank Test\n")
            s.start()
            wait_joke_screen(s)
            # The dialog is the one with a frame; the backdrop has none.
            framed = [h for h in map(lambda w: motif_hints(s, w), s.windows("^Prank Test$", visible=False))
                      if len(h) > 2 and h[2]]
            self.assertEqual(len(framed), 1, framed)
            self.assert_caption_only(framed[0], sizeable=True)
            s.app.kill()
            s.app.wait()
            s.start("/Config")
            test_config_editor.Editor.wait_editor(s, "Prank Test")
            s.key("alt+t")
            self.assert_caption_only(motif_hints(s, s.wait_window("^Enter the TITLE$")), sizeable=False)


class EditorWithoutWindowManager(unittest.TestCase):
    def test_after_the_title_dialog_the_editor_has_the_keys(self):
        with Session(W, H) as s:
            s.write_profile("JOSTL.ini", "[Application]\nTitle=Prank Test\nLine1=Old\n")
            s.start("/Config")
            test_config_editor.Editor.wait_editor(s, "Prank Test")
            s.key("alt+t")
            s.wait_window("^Enter the TITLE$")
            s.key("Return")
            s.wait_for(lambda: not s.windows("^Enter the TITLE$"), 10, "the title dialog stayed")
            s.key("ctrl+a")  # in the first line
            s.type("New")
            s.key("alt+s")
            s.wait_window("^Exit and Save$")
            s.key("Return")
            self.assertEqual(s.wait_exit(), 0)
            self.assertIn(b"\nLine1=New\n", s.profile("JOSTL.ini"))



# One wide screen split into two monitors; the primary is the right one.
MONITORS = (("Left", "1024/270x768/203+0+0", "screen"), ("*Right", "1024/270x768/203+1024+0", "none"))
SW = 2 * W
PL = W + L  # the dialog's left edge, centred on the primary


def new_button(before, after, old):
    """(x, y, w, h) of a whole button that `after` shows anew outside the old place, or None."""
    ox, oy, ow, oh = old
    row = before.width * 3
    xs, ys = [], []
    for y in range(before.height):
        a, b = before.data[y * row:(y + 1) * row], after.data[y * row:(y + 1) * row]
        if a == b:
            continue
        for x in range(before.width):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3] and not (ox <= x < ox + ow and oy <= y < oy + oh):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    box = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    return box if box[2:] == (75, 25) else None


class EveryMonitor(unittest.TestCase):
    """Each monitor shows its own part of the frozen picture; the dialog and
    everything measured from the screen belong to the primary."""

    def session(self, window_manager):
        s = Session(SW, H, window_manager=window_manager, monitors=MONITORS)
        self.addCleanup(s.close)
        s.write_profile("JOSTL.ini", profile())
        s.set_root_picture(pattern(SW, H, 3))
        return s

    def wait_frozen(self, s, before, message):
        """Until the whole screen but the dialog shows `before` again."""
        try:
            s.wait_for(lambda: outside_equal(s.screenshot(), before, (PL, T, DW, DH)), 15, message)
        except AssertionError:
            shot = s.screenshot()
            diff = [x for y in range(0, H, 4) for x in range(0, SW, 4)
                    if not (PL <= x < PL + DW and T <= y < T + DH) and shot.pixel(x, y) != before.pixel(x, y)]
            raise AssertionError("%s: pixels differ within x %d..%d" % (message, min(diff), max(diff)))

    def wait_left_cover(self, s):
        s.wait_for(lambda: (0, 0, W, H) in map(s.geometry, s.windows()), 10, "the left monitor is not covered")

    def change_desktop(self, s):
        s.set_root_picture(pattern(SW, H, 99))

    def test_both_monitors_frozen_and_the_dialog_on_the_primary(self):
        s = self.session(window_manager=False)
        before = s.screenshot()
        s.start()
        wait_joke_screen(s, left=PL)
        self.change_desktop(s)
        self.wait_frozen(s, before, "a monitor follows the live desktop")
        # The jump table is the primary's: ButtonA's first two places beside
        # the dialog, then places drawn over the primary screen only.
        place = (PL + 10, T + 148, 75, 25)
        for jump in range(6):
            shown = s.screenshot()
            s.move(place[0] + place[2] // 2, place[1] + place[3] // 2)
            place = s.wait_for(lambda: new_button(shown, s.screenshot(), place), 10, "ButtonA did not jump")
            if jump == 0:
                self.assertEqual(place[:2], (PL + 10, T + 98))
            if jump == 1:
                self.assertEqual(place[:2], (PL + 215, T + 98))
            self.assertTrue(W <= place[0] and place[0] + place[2] <= SW, "ButtonA left the primary: %r" % (place,))

    def test_a_click_on_the_other_monitor_minimises_and_restoring_covers_both(self):
        s = self.session(window_manager=True)
        before = s.screenshot()
        s.start()
        wait_joke_screen(s, left=PL)
        self.wait_left_cover(s)
        frozen = s.wait_settled((0, 0, SW, H))
        # One joke, one task bar entry: the cover is part of the backdrop.
        self.assertEqual(len(s.task_bar_entries()), 1, "a task bar lists the cover as a window of its own")
        s.click(500, 300)  # on the left monitor
        s.wait_for(lambda: not s.windows(), 10, "the program's windows are still visible")
        time.sleep(1)
        self.assertFalse(s.windows(), "a window of the joke came back by itself")
        self.change_desktop(s)
        for w in s.task_bar_entries():  # as a task bar would
            s.xdotool("windowactivate", w)
        self.wait_frozen(s, before, "restoring did not freeze every monitor")
        # Both monitors as they were, the dialog's lines and buttons included.
        wait_same_picture(s, frozen, [], 10, "after the restore")
        # The keyboard is the backdrop's, not the other monitor's cover.
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0, "Enter did not quit after the restore")

    def test_the_keyboard_is_the_backdrops_at_every_start(self):
        for start in range(5):
            with self.subTest(start=start):
                s = self.session(window_manager=True)
                s.start()
                wait_joke_screen(s, left=PL)
                self.wait_left_cover(s)
                s.key("y")  # hides "&Yes!" on the backdrop; a cover would take it for nothing
                s.wait_for(lambda: not button_at(s.screenshot(), PL + 10, T + 148) or None, 10,
                           "the letter did not reach the backdrop")
                s.key("Return")
                self.assertEqual(s.wait_exit(), 0, "Enter did not quit")
                s.close()

    def test_a_monitor_unplugged_while_the_joke_runs(self):
        s = self.session(window_manager=True)
        s.start()
        wait_joke_screen(s, left=PL)
        subprocess.run(["xrandr", "--delmonitor", "Left"], env=s.env, check=True)
        # Its cover goes; the program goes on and Quit still works.
        s.wait_for(lambda: (0, 0, W, H) not in map(s.geometry, s.windows()), 10, "the left cover stayed")
        # The window manager hands the keyboard around while it rearranges:
        # Enter until one reaches the backdrop.
        def quit_by_enter():
            s.key("Return")
            return s.app.poll() is not None or None
        s.wait_for(quit_by_enter, 15, "Quit no longer works")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    main()
