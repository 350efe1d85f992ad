"""The joke screen of JOSTL.exe under Wine: the frozen desktop, the jumping
buttons, the keys, Quit with its command, and a click outside."""
import os
import subprocess
import time
import unittest

from wine_harness import DIALOG, Image, WineSession, main, patterned_desktop, windows_path
from harness import jump_tables, wait_same_picture  # noqa: E402  (the path wine_harness adds)

L, T, W, H = DIALOG
BUTTON = (75, 25)
HOME = {"A": (L + 10, T + 148), "B": (L + 115, T + 148), "C": (L + 220, T + 148), "Exit": (L + 368, T + 148)}
JOKE = (
    "[Application]\r\nTitle=Brain Test\r\nLine1=Question 1.\r\nLine3=Can you operate a mouse?\r\n"
    "[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\nSecond=Unsure\r\nThird=Duh!\r\n"
)


def button_region(shot, place):
    return shot.region(place[0], place[1], *BUTTON)


def uniform(region):
    return region == region[:3] * (len(region) // 3)


class JokeScreen(unittest.TestCase):
    def setUp(self):
        self.s = WineSession()
        self.addCleanup(self.s.close)

    def start_joke(self, ini=JOKE, name="Prank"):
        self.s.exe = os.path.join(self.s.exe_dir, name + ".exe")
        os.replace(os.path.join(self.s.exe_dir, "JOSTL.exe"), self.s.exe)
        self.s.write_beside_exe(name + ".ini", ini)
        self.s.set_root_picture(patterned_desktop())
        self.before = self.s.screenshot()
        self.s.start()
        self.s.wait_window("^Brain Test$")
        # Up once the buttons stand on the picture of the dialog's empty face.
        self.frozen = self.s.wait_screen(
            lambda shot: all(not uniform(button_region(shot, HOME[b])) for b in "ABC")
            and uniform(shot.region(L + 300, T + 148, 60, 25)),
            message="the joke screen did not come up")
        return self.frozen

    def test_outside_the_dialog_the_frozen_screen_is_the_desktop_before_start(self):
        shot = self.start_joke()

        def same_row(y, x0, x1, side):
            if shot.region(x0, y, x1 - x0, 1) == self.before.region(x0, y, x1 - x0, 1):
                return
            off = [x for x in range(x0, x1) if shot.pixel(x, y) != self.before.pixel(x, y)]
            self.fail("row %d%s: %d pixels from x %d to %d are not the desktop's (the first is %r)" %
                      (y, side, len(off), off[0], off[-1], shot.pixel(off[0], y)))
        for y in range(0, 768):
            if T <= y < T + H:
                same_row(y, 0, L, ", left")
                same_row(y, L + W, 1024, ", right")
            else:
                same_row(y, 0, 1024, "")
        # The desktop changes underneath; the picture does not.
        self.s.set_root_picture(Image(1024, 768, bytes(1024 * 768 * 3)))
        time.sleep(0.5)
        self.assertEqual(self.s.screenshot().region(0, 0, 1024, 256), self.before.region(0, 0, 1024, 256))

    def test_a_joke_button_jumps_through_its_table(self):
        self.start_joke()
        # Entries 1 and 2 dodge beside the dialog, entry 3 is the first drawn place on 1024 x 768.
        at = HOME["A"]
        for place in [(L + 10, T + 98), (L + 215, T + 98), (25, 92)]:
            self.s.move(at[0] + 30, at[1] + 12)
            self.s.move(at[0] + 31, at[1] + 13)
            self.s.wait_screen(lambda sh: button_region(sh, place) != button_region(self.frozen, place)
                               and button_region(sh, at) == button_region(self.frozen, at)
                               if at != HOME["A"] else button_region(sh, place) != button_region(self.frozen, place),
                               message="ButtonA did not jump to %s" % (place,))
            at = place
        self.assertIsNone(self.s.app.poll())

    def test_lines_stay_whole_where_buttons_jumped_away(self):
        text = "Send the EXE and INI files to a deserving, unsuspecting friend, then wait and see"
        ini = ("[Application]\r\nTitle=Brain Test\r\n" +
               "".join("Line%d=%d) %s\r\n" % (n, n, text) for n in range(1, 8)) +
               "[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\nSecond=Unsure\r\nThird=Duh!\r\n"
               "[Font]\r\nStyle7=bold\r\nSize7=12\r\n")
        self.start_joke(ini)
        first = self.s.wait_settled((L, T, W, H))
        tables, home = jump_tables(1024, 768, L, T)
        place = dict(home)
        homes = [(x, y) + BUTTON for x, y in list(home.values()) + [HOME["Exit"]]]
        for jump in range(30):
            name = "ABC"[jump % 3]
            x, y = place[name]
            # Buttons may overlap: the pointer goes where no other button covers this one.
            others = [(ox, oy) + BUTTON for other, (ox, oy) in place.items() if other != name]
            px, py = next((px, py) for py in range(y + 2, y + 23, 4) for px in range(x + 2, x + 73, 4)
                          if not any(ox <= px <= ox + ow and oy <= py <= oy + oh for ox, oy, ow, oh in others))
            self.s.move(px, py)
            self.s.move(px + 1, py + 1)
            place[name] = tables[name][jump // 3]
            new = place[name] + BUTTON
            self.s.wait_screen(lambda sh: sh.region(*new) != first.region(*new),
                               message="Button%s did not jump to %r" % (name, place[name]))
            self.s.move(2, 2)
            rects = homes + [(bx, by) + BUTTON for bx, by in place.values()]
            wait_same_picture(self.s, first, rects, 3, "after jump %d (Button%s), outside the buttons" % (jump + 1, name))

    def test_a_letter_hides_its_button_and_enter_quits(self):
        self.start_joke()
        self.s.key("u")  # Unsure, plain letter
        self.s.wait_screen(lambda sh: uniform(button_region(sh, HOME["B"])), message="Unsure is still shown")
        self.s.key("alt+d")  # Duh!, with Alt
        self.s.wait_screen(lambda sh: uniform(button_region(sh, HOME["C"])), message="Duh! is still shown")
        self.assertFalse(uniform(button_region(self.s.screenshot(), HOME["A"])))
        self.s.key("Return")
        self.assertEqual(self.s.wait_exit(), 0)

    def test_quit_starts_its_command_and_ends(self):
        marker = os.path.join(self.s.tmp, "marker.txt")
        self.start_joke(JOKE + "[Exit]\r\nRun=cmd.exe /c echo done> %s\r\n" % windows_path(marker))
        self.s.click(HOME["Exit"][0] + 37, HOME["Exit"][1] + 12)
        self.assertEqual(self.s.wait_exit(), 0)
        self.s.wait_for(lambda: os.path.exists(marker) and open(marker, "rb").read().startswith(b"done"), 20,
                        "the command did not run")

    def test_a_click_outside_the_dialog_minimises_and_one_inside_does_not(self):
        self.start_joke()
        self.s.click(L + 100, T + 10)  # the picture of the caption bar
        self.s.click(L + 20, T + 35)   # a line
        # A repaint under load may still be under way; a minimised joke never comes back by itself.
        self.s.wait_screen(lambda sh: sh.region(0, 0, 1024, 768) == self.frozen.region(0, 0, 1024, 768),
                           timeout=5, message="a click inside the dialog changed the frozen screen")
        self.s.click(L - 1, T + 50)    # one pixel left of the dialog
        self.s.wait_screen(lambda sh: sh.region(L, T + 60, W, 1) == self.before.region(L, T + 60, W, 1),
                           message="the backdrop is still shown")
        self.assertIsNone(self.s.app.poll())
        # Restored from the task bar: the same old picture, the buttons where they were.
        restore = subprocess.run(["wine", os.environ["RESTORE_EXE"], "Brain Test"], env=self.s.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(restore.returncode, 0, "no minimised window named Brain Test")
        self.s.wait_screen(lambda sh: sh.region(0, 0, 1024, 768) == self.frozen.region(0, 0, 1024, 768),
                           message="the restored screen is not the frozen picture")

class TwoMonitors(unittest.TestCase):
    """A second monitor right of the primary, where the dialog stands."""
    PRIMARY = (1024, 768, 0, 0)
    SECOND = (800, 600, 1024, 0)

    def test_the_second_monitor_is_frozen_too_and_minimised_with_the_joke(self):
        s = WineSession(heads=(self.PRIMARY, self.SECOND))
        self.addCleanup(s.close)
        s.exe = os.path.join(s.exe_dir, "Prank.exe")
        os.replace(os.path.join(s.exe_dir, "JOSTL.exe"), s.exe)
        s.write_beside_exe("Prank.ini", JOKE)
        # The desktop as a window over both monitors: Wine's copy of the screen
        # under Xinerama leaves out the root window's own background.
        picture = os.path.join(s.tmp, "desktop.ppm")
        patterned_desktop(1824, 768).save(picture)
        desktop = subprocess.Popen(["display", "-geometry", "+0+0", picture], env=s.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.procs.append(desktop)
        second = (1024, 0, 800, 600)
        before = s.wait_settled((0, 0, 1824, 768))
        self.assertFalse(uniform(before.region(*second)), "the desktop did not show on the second monitor")
        s.start()
        # Up once the buttons stand on the picture of the dialog's empty face.
        s.wait_screen(lambda sh: all(not uniform(button_region(sh, HOME[b])) for b in "ABC")
                      and uniform(sh.region(L + 300, T + 148, 60, 25)), message="the joke screen did not come up")
        # The desktop goes; both monitors keep its picture.
        desktop.kill()
        desktop.wait()
        time.sleep(0.5)
        shot = s.screenshot()
        self.assertTrue(shot.region(*second) == before.region(*second), "the second monitor is live")
        self.assertTrue(shot.region(0, 0, 1024, 256) == before.region(0, 0, 1024, 256), "the primary is live")
        # A click on the second monitor is outside the dialog: all of it goes.
        s.click(1024 + 400, 300)
        s.wait_screen(lambda sh: uniform(sh.region(*second)) and uniform(sh.region(0, 0, 1024, 256)),
                      message="the frozen screen stayed after a click on the second monitor")
        self.assertIsNone(s.app.poll())
        # Restored: both monitors frozen again.
        restore = subprocess.run(["wine", os.environ["RESTORE_EXE"], "Brain Test"], env=s.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(restore.returncode, 0, "no minimised window named Brain Test")
        s.wait_screen(lambda sh: sh.region(*second) == before.region(*second), message="the second monitor came back live")


if __name__ == "__main__":
    main()
