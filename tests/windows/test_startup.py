"""Start-up of JOSTL.exe under Wine: the sample in %APPDATA%\\JOSTL with the
instruction screen, the joke found beside the exe or in the Windows directory."""
import os
import random
import shutil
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

    def test_the_instruction_lines_fit_in_the_dialog(self):
        # The lines stand from the dialog's left edge + 8 over its width - 16,
        # above the buttons; a cut line paints up to its last column.
        shot = self.run_until_shown("Jostlemaker")
        x0, y0, width = L + 8, T + 30, W - 16
        face = shot.pixel(x0 + width - 1, y0)
        rightmost = max((x for y in range(y0, T + 145) for x in range(x0, x0 + width) if shot.pixel(x, y) != face),
                        default=x0)
        self.assertLess(rightmost - x0, width - 1, "text reaches %d of %d pixels" % (rightmost - x0 + 1, width))

    def test_a_sample_that_cannot_be_written_ends_with_an_error_and_code_1(self):
        # A file where the per-user folder should be: the folder cannot be made.
        os.makedirs(os.path.dirname(self.s.profile_dir), exist_ok=True)
        with open(self.s.profile_dir, "wb") as f:
            f.write(b"in the way")
        self.addCleanup(os.remove, self.s.profile_dir)
        self.s.start()
        self.s.wait_window("^Jostl$")  # the error box, captioned with the default title
        self.assertEqual(self.s.message_text("Jostl"), "Unable to write to JOSTL.ini.")
        self.assertFalse(self.s.windows("^Jostlemaker$"))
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


def huge_file():
    """About 60 MB: a 1 MB line first, the title at the very end."""
    filler = b"".join(b"Key%d=%s\r\n" % (i, b"x" * 80) for i in range(10000))
    return b"[Application]\r\nLine1=" + b"A" * (1 << 20) + b"\r\n" + filler * 65 + b"Title=Huge\r\n"


def garbage():
    random.seed(8)
    return bytes(random.randrange(256) for _ in range(65536))


ODD_ARGUMENTS = ['"quoted"', "a\"b", "\\\"", "", " ", "\u00fc" * 300, "\U0001F600", "z" * 20000] + \
                ["a%d" % i for i in range(1000)]
ODD_LOOKS = ("[Application]\r\nTitle=&&&\r\nLine1=&&&&\r\n[Buttons]\r\nExit=" + "&" * 300 +
             "\r\nFirst=&\r\nSecond=&&\r\nThird=a&\r\n[Font]\r\nSize1=100000\r\nSize2=-50\r\nSize3=0\r\n"
             "Size4=-2147483648\r\nName5=" + "Q" * 2000 + "\r\nName6=@Tahoma\r\nStyle7=bold italic under strike\r\n")
# Save in the editor, then OK in the confirmation.
CX, CY = L + 4, T + 4 + 19


def save(s):
    s.click(CX + 402 + 20, CY + 24 + 40)
    s.wait_window("^Exit and Save$")
    s.key("Return")


class BadInput(unittest.TestCase):
    """What a careless joke-maker gives the program: each case ends with the
    program's own answer (the joke, the editor, the instructions) and its exit
    code, never a crash or a hang, and the files are as they should be."""
    CASES = [
        # name, files beside the exe, arguments, window shown, how to end, check afterwards
        ("a 60 MB file with a 1 MB line", {"JOSTL.ini": huge_file}, [], "Huge", "Return", None),
        ("binary garbage: the defaults", {"JOSTL.ini": garbage}, [], "JOSTL", "Return", None),
        ("a folder named like the file: the instructions", {"JOSTL.ini": None}, [], "Jostlemaker", "Return",
         lambda t, s: t.assertTrue(os.path.isfile(os.path.join(s.profile_dir, "JOSTL.ini")))),
        ("1000 odd arguments: no such file", {}, ODD_ARGUMENTS, "Jostlemaker", "Return", None),
        ("1000 odd arguments after /Config", {}, ["/Config"] + ODD_ARGUMENTS, "JOSTL", "alt+F4",
         lambda t, s: t.assertFalse(os.path.exists(s.profile_dir))),
        ("odd sizes, faces and ampersands", {"JOSTL.ini": ODD_LOOKS}, [], "&&&", "Return", None),
        ("a command that cannot start", {"JOSTL.ini": "[Application]\r\nTitle=Run\r\n[Exit]\r\nRun=Z:\\no\\such.exe"},
         [], "Run", "Return", None),
        ("saving keeps the file's own letter case", {"JOSTL.ini": "[Application]\r\nTitle=Brain Test\r\n"},
         ["/Config"], "Brain Test", save,
         lambda t, s: t.assertEqual(sorted(os.listdir(s.exe_dir)), ["JOSTL.exe", "JOSTL.ini"])),
    ]

    def test_each_case_ends_with_the_programs_own_answer(self):
        s = WineSession()
        self.addCleanup(s.close)
        for name, files, args, title, end, check in self.CASES:
            with self.subTest(name):
                shutil.rmtree(s.profile_dir, ignore_errors=True)
                for entry in os.listdir(s.exe_dir):
                    path = os.path.join(s.exe_dir, entry)
                    if entry != "JOSTL.exe":
                        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
                for file, content in files.items():
                    if content is None:
                        os.makedirs(os.path.join(s.exe_dir, file))
                    else:
                        s.write_beside_exe(file, content() if callable(content) else content)
                s.start(*args)
                s.wait_window("^%s$" % title)
                if end == "Return":  # once the Quit button stands on the picture
                    s.wait_screen(lambda sh: not uniform(sh.region(L + 368, T + 148, 75, 25)), message="no Quit button")
                else:
                    time.sleep(0.5)
                end(s) if callable(end) else s.key(end)
                self.assertEqual(s.wait_exit(), 0)
                self.assertNotIn("Unhandled", s.output())  # what Wine says of a crash
                if check:
                    check(self, s)


if __name__ == "__main__":
    main()
