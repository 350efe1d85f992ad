"""Start-up as a user meets it: no file yet, then the sample's joke."""
import os
import subprocess
import tempfile
import time
import unittest

from harness import JOSTL, Session, install_as, main


class FirstStart(unittest.TestCase):
    def test_writes_the_sample_and_stays_up(self):
        with Session() as s:
            s.start()
            s.wait_window("^Jostlemaker$")
            sample = s.profile("JOSTL.ini")
            self.assertTrue(sample.startswith(b"[Application]\nTitle=Intelligence Test\nLine1=Question 1.\n"))
            self.assertTrue(sample.endswith(b"Name7=MS San Serif\nSize7=8\n"))
            time.sleep(0.5)
            self.assertIsNone(s.app.poll(), "the program ended on its own")

    def test_second_start_of_jostl_shows_the_sample_joke(self):
        with Session() as s:
            s.start()
            s.wait_window("^Jostlemaker$")
            s.app.kill()
            s.app.wait()
            s.start()
            s.wait_window("^Intelligence Test$")

    def test_odd_arguments_name_a_file_that_is_not_there(self):
        with Session() as s:
            args = [b"\xff\xfe\x80 odd", b"x" * 100000, b"-display", b":99", b"-style"] + [b"a"] * 1000
            s.start(*args)
            s.wait_window("^Jostlemaker$")
            self.assertIsNone(s.app.poll())

    def test_unwritable_profile_directory_is_a_startup_error(self):
        with Session() as s:
            os.rmdir(s.profile_dir)
            with open(s.profile_dir, "w") as f:  # a file where the directory belongs
                f.write("x")
            s.start(exe=install_as(s, "prank"))
            # The error box is captioned with the program's default title.
            s.wait_window("^prank$")
            s.key("Return")
            self.assertEqual(s.wait_exit(), 1)

    def test_a_renamed_copy_leaves_an_edited_sample_untouched(self):
        with Session() as s:
            edited = b"; my own joke\n[Application]\nTitle=Edited\n[Exit]\nRun=true\n"
            s.write_profile("JOSTL.ini", edited)
            s.start(exe=install_as(s, "prank"))
            s.wait_window("^Jostlemaker$")
            self.assertEqual(s.profile("JOSTL.ini"), edited)
            self.assertEqual(os.listdir(s.profile_dir), ["JOSTL.ini"])


class NoDisplay(unittest.TestCase):
    def run_without(self, **env):
        with tempfile.TemporaryDirectory() as home:
            base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            base.update(XDG_CONFIG_HOME=home, HOME=home, XDG_SESSION_TYPE="x11", **env)
            result = subprocess.run([JOSTL], env=base, capture_output=True, timeout=30)
            self.assertEqual(os.listdir(home), [], "the program went on without a display")
            return result

    def test_no_display_is_one_clear_line_and_exit_code_1(self):
        result = self.run_without()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), "JOSTL: no display to open: DISPLAY is not set\n")

    def test_a_display_that_cannot_be_opened_is_named(self):
        result = self.run_without(DISPLAY=":987")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), 'JOSTL: cannot open display ":987"\n')


if __name__ == "__main__":
    main()
