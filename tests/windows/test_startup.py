"""Start-up of JOSTL.exe under Wine: the sample in %APPDATA%\\JOSTL with the
instruction screen, the joke found beside the exe or in the Windows directory."""
import os
import time
import unittest

from wine_harness import DIALOG, WineSession, main

L, T, W, H = DIALOG


def uniform(region):
    return region == region[:3] * (len(region) // 3)


class Startup(unittest.TestCase):
    def setUp(self):
        self.s = WineSession()
        self.addCleanup(self.s.close)

    def run_until_shown(self, title, *args):
        self.s.start(*args)
        self.s.wait_window("^%s$" % title)
        # The Quit button drawn over the picture of the dialog.
        self.s.wait_screen(lambda sh: not uniform(sh.region(L + 368, T + 148, 75, 25)), message="no Quit button")
        shot = self.s.screenshot()
        self.s.key("Return")
        self.assertEqual(self.s.wait_exit(), 0)
        return shot

    def test_first_start_writes_the_sample_and_shows_the_instructions_the_second_the_joke(self):
        shot = self.run_until_shown("Jostlemaker")
        sample = os.path.join(self.s.profile_dir, "JOSTL.ini")
        with open(sample, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"[Application]\r\nTitle=Intelligence Test\r\nLine1=Question 1.\r\nLine2= \r\n"))
        self.assertIn(b'Line5="     Choose your answer carefully"\r\n', data)
        self.assertIn(b"[Font]\r\nName1=MS San Serif\r\nSize1=10\r\nStyle1=bold italic\r\n", data)
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
        # Only "Version 3.0" and "Exit": the second and third joke buttons are not shown.
        self.assertFalse(uniform(shot.region(L + 10, T + 148, 75, 25)))
        self.assertTrue(uniform(shot.region(L + 115, T + 148, 180, 25)))
        self.run_until_shown("Intelligence Test")

    def test_a_sample_that_cannot_be_written_ends_with_an_error_and_code_1(self):
        # A file where the per-user folder should be: the folder cannot be made.
        os.makedirs(os.path.dirname(self.s.profile_dir), exist_ok=True)
        with open(self.s.profile_dir, "wb") as f:
            f.write(b"in the way")
        self.addCleanup(os.remove, self.s.profile_dir)
        self.s.start()
        self.s.wait_window("^Jostl$")  # the error box, captioned with the default title
        self.assertFalse(self.s.windows("^Jostlemaker$"))
        time.sleep(0.5)
        self.s.key("Return")
        self.assertEqual(self.s.wait_exit(), 1)

    def test_another_name_shows_the_instructions_every_time(self):
        os.replace(self.s.exe, os.path.join(self.s.exe_dir, "Prank.exe"))
        self.s.exe = os.path.join(self.s.exe_dir, "Prank.exe")
        self.run_until_shown("Jostlemaker")
        self.run_until_shown("Jostlemaker")

    def test_unicode_names_and_a_file_name_split_by_the_command_line(self):
        # The exe's own name, through GetModuleFileNameW, names the joke.
        os.replace(self.s.exe, os.path.join(self.s.exe_dir, "Grüße.exe"))
        self.s.exe = os.path.join(self.s.exe_dir, "Grüße.exe")
        self.s.write_beside_exe("grüße.ini", "[Application]\r\nTitle=Prüfung – ça va?\r\n")
        self.run_until_shown("Prüfung – ça va\\?")
        # Two arguments re-join the name "my joke.ini".
        self.s.write_beside_exe("my joke.ini", "[Application]\r\nTitle=Spaced Out\r\n")
        self.run_until_shown("Spaced Out", "my", "joke.ini")

    def test_a_joke_in_the_windows_directory_is_found(self):
        os.replace(self.s.exe, os.path.join(self.s.exe_dir, "Prank.exe"))
        self.s.exe = os.path.join(self.s.exe_dir, "Prank.exe")
        windows_dir = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows")
        path = os.path.join(windows_dir, "prank.ini")
        with open(path, "wb") as f:
            f.write(b"[Application]\r\nTitle=From Windows\r\n")
        self.addCleanup(os.remove, path)
        self.run_until_shown("From Windows")
        self.assertFalse(os.path.exists(os.path.join(self.s.profile_dir, "JOSTL.ini")))


if __name__ == "__main__":
    main()
