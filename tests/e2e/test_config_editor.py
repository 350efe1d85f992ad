"""The configuration editor as a user meets it: `jostl /Config`, edit, save."""
import os
import resource
import shutil
import signal
import subprocess
import unittest

from harness import Session, install_as, main

JOKE = (
    "[Application]\n"
    "Title=Intelligence Test\n"
    "Line1=Question 1.\n"
    "Line5=\"     Choose your answer carefully\"\n"
    "[Buttons]\n"
    "Exit=NO\n"
    "First=Yes!\n"
    "Second=Unsure\n"
    "Third=Duh!\n"
    "[Exit]\n"
    "Run=\n"
    "[Font]\n"
    "Name1=MS San Serif\n"
    "Size1=10\n"
    "Style1=bold italic\n"
)

NOTES = [
    "[Notes]",
    "1=The EXIT and FIRST button will always appear (with default values if you omit those entries)",
    "2=All others buttons are optional",
    "3=For blank lines, just omit that entry",
    "4=By creating an INI file like this one and making the name match the EXE, you can easily create "
    "several different jokes!",
    "***=The INI file can reside in the same directory as the EXE or in the WINDOWS directory.",
    "Version 2.0=You can interactively edit this INI file by using the command: JOSTL /Config",
]
EMAIL = ["[Comments/Suggestions]", "Email=jostl-feedback@example.org"]

# The editor's controls in client coordinates (the middle of each).
CB_THIRD = (223 + 7, 138 + 8)


def lines(blob):
    return blob.decode().split("\n")


class Editor(unittest.TestCase):
    def open_editor(self, s, content=JOKE, title="Intelligence Test", **start):
        s.write_profile("JOSTL.ini", content)
        s.start("/Config", **start)
        return self.wait_editor(s, title)

    @staticmethod
    def wait_editor(s, title):
        """The editor once it has the keyboard: of the windows named like the joke, the
        one with a close box (the joke dialog has none)."""
        def editor():
            for w in s.windows("^%s$" % title):
                hints = subprocess.run(["xprop", "-id", str(w), "_MOTIF_WM_HINTS"], env=s.env,
                                       capture_output=True, text=True).stdout
                fields = hints.split("=", 1)[1].split(",") if "=" in hints else []
                if len(fields) > 1 and int(fields[1], 16) & 0x20 and Editor.focused(s) == w:
                    return w
            return None
        return s.wait_for(editor, 15, "no editor named %r with the keyboard" % title)

    @staticmethod
    def focused(s):
        out = subprocess.run(["xdotool", "getwindowfocus"], env=s.env, capture_output=True, text=True).stdout
        return int(out) if out.strip() else None

    def save_and_confirm(self, s):
        s.key("alt+s")
        s.wait_window("^Exit and Save$")
        s.key("Return")

    def test_the_editor_covers_the_dialogs_place(self):
        for wm in (False, True):
            with self.subTest(window_manager=wm), Session(window_manager=wm) as s:
                window = self.open_editor(s)
                x, y, w, h = s.geometry(window)
                left, right, top, bottom = s.frame_extents(window)
                outer = (x - left, y - top, w + left + right, h + top + bottom)
                self.assertEqual(outer, ((1024 - 453) // 2, (768 - 188) // 2, 453, 188))

    def test_edits_are_saved_after_confirmation(self):
        with Session(window_manager=True) as s:
            window = self.open_editor(s)
            s.key("ctrl+a")
            s.type("Question 2.")
            s.key("shift+Return")  # on to the second line
            s.type("Think!")
            x, y, _, _ = s.geometry(window)
            s.click(x + CB_THIRD[0], y + CB_THIRD[1])  # the third button switched off
            s.key("alt+t")
            s.wait_window("^Enter the TITLE$")
            s.key("ctrl+a")
            s.type("Brain Test")
            s.key("Return")
            self.wait_editor(s, "Brain Test")  # the editor's caption follows at once
            self.save_and_confirm(s)
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(lines(s.profile("JOSTL.ini")), [
                "[Application]",
                "Title=Brain Test",
                "Line1=Question 2.",
                "Line5=\"     Choose your answer carefully\"",
                "Line2=Think!",
                "Line3=Line 3",
                "Line4=Line 4",
                "Line6=Line 6",
                "Line7=Line 7",
                "[Exit]",
                "Run=",
                "[Font]",
                "Name1=MS San Serif",
                "Size1=10",
                "Style1=bold italic",
                "[Buttons]",
                "Exit=NO",
                "First=Yes!",
                "Second=Unsure",
            ] + NOTES + EMAIL + [""])

    def test_cancel_writes_nothing_and_editing_goes_on(self):
        with Session(window_manager=True) as s:
            window = self.open_editor(s)
            s.key("alt+s")
            s.wait_window("^Exit and Save$")
            s.key("Escape")
            s.wait_for(lambda: not s.windows("^Exit and Save$"), 10, "the prompt stayed")
            self.assertEqual(s.profile("JOSTL.ini"), JOKE.encode())
            self.assertIsNone(s.app.poll())
            self.assertIn(window, s.windows("^Intelligence Test$"))

    def test_enter_and_escape_change_nothing_closing_ends_without_writing(self):
        with Session(window_manager=True) as s:
            self.open_editor(s)
            s.key("Return")
            s.key("Escape")
            s.key("ctrl+a")
            s.type("changed")
            # Keys are handled in order: once the title dialog has come and gone,
            # Enter and Escape have been handled too.
            s.key("alt+t")
            s.wait_window("^Enter the TITLE$")
            s.key("Return")
            s.wait_for(lambda: not s.windows("^Enter the TITLE$"), 10, "the title dialog stayed")
            self.assertIsNone(s.app.poll())
            self.assertEqual(len(s.windows("^Intelligence Test$")), 1)
            s.key("alt+F4")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.profile("JOSTL.ini"), JOKE.encode())

    def test_a_failing_write_is_shown_and_leaves_the_file_as_it_was(self):
        # A file-size limit, as a full disk would: the saved file no longer fits.
        limit = len(JOKE) + 100

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        with Session(window_manager=True) as s:
            window = self.open_editor(s, preexec_fn=limit_file_size)
            self.save_and_confirm(s)
            # The error box, captioned with the application title, beside the editor.
            s.wait_for(lambda: len(s.windows("^Intelligence Test$")) == 2, 10, "no error box")
            s.key("Return")
            s.wait_for(lambda: len(s.windows("^Intelligence Test$")) == 1, 10, "the error box stayed")
            self.assertIsNone(s.app.poll())
            self.assertEqual(s.windows("^Intelligence Test$"), [window])
            self.assertEqual(s.profile("JOSTL.ini").decode(), JOKE)
            self.assertEqual(os.listdir(s.profile_dir), ["JOSTL.ini"])

    @unittest.skipUnless(shutil.which("strace"), "strace injects the kill")
    def test_a_save_killed_inside_its_rewrite_in_place_is_undone_by_the_next_start(self):
        # Hard-linked, so rewritten in place; the kill comes where the new bytes
        # are written and the file is not yet cut to their size.
        old = JOKE + "[Notes]\n1=" + "-" * 5000 + "\n"
        with Session() as s:
            path = s.write_profile("JOSTL.ini", old)
            other = os.path.join(s.tmp, "other.ini")
            os.link(path, other)
            s.start("-f", "-o", "/dev/null", "-e", "inject=ftruncate:signal=SIGKILL", s.exe, "/Config",
                    exe="strace")
            self.wait_editor(s, "Intelligence Test")
            self.save_and_confirm(s)
            self.assertEqual(s.wait_exit(), -signal.SIGKILL)
            s.start()
            s.wait_window("^Intelligence Test$")
            with open(path, "rb") as f:
                self.assertEqual(f.read().decode(), old)
            with open(other, "rb") as f:
                self.assertEqual(f.read().decode(), old)
            self.assertEqual(sorted(os.listdir(s.profile_dir)), ["JOSTL.ini"])

    @unittest.skipUnless(shutil.which("strace"), "strace injects the kill")
    def test_a_save_killed_through_one_name_is_undone_through_another(self):
        # ~/bin/prank with ~/bin/prank.ini, a hard link of ~/.config/jostl/prank.ini:
        # a save through the one is killed inside its rewrite, then a copy of
        # the program elsewhere, under the same name, starts from the other.
        old = JOKE + "[Notes]\n1=" + "-" * 5000 + "\n"
        with Session() as s:
            config = s.write_profile("prank.ini", old)
            prank = install_as(s, "prank")
            os.link(config, os.path.join(os.path.dirname(prank), "prank.ini"))
            s.start("-f", "-o", "/dev/null", "-e", "inject=ftruncate:signal=SIGKILL", prank, "/Config",
                    exe="strace")
            self.wait_editor(s, "Intelligence Test")
            self.save_and_confirm(s)
            self.assertEqual(s.wait_exit(), -signal.SIGKILL)
            with open(config, "rb") as f:
                self.assertNotEqual(f.read().decode(), old)  # cut short inside the rewrite
            elsewhere = os.path.join(s.tmp, "elsewhere")
            os.makedirs(elsewhere)
            os.symlink(os.path.abspath(s.exe), os.path.join(elsewhere, "prank"))
            s.start(exe=os.path.join(elsewhere, "prank"))
            s.wait_window("^Intelligence Test$")
            for name in (config, os.path.join(os.path.dirname(prank), "prank.ini")):
                with open(name, "rb") as f:
                    self.assertEqual(f.read().decode(), old)
            self.assertEqual(sorted(os.listdir(s.profile_dir)), ["prank.ini"])
            self.assertEqual(sorted(os.listdir(os.path.dirname(prank))), ["prank", "prank.ini"])

    def test_a_saved_sample_reads_back_as_it_was(self):
        with Session(window_manager=True) as s:
            s.start()  # no file yet: the sample is written
            s.wait_window("^Jostlemaker$")
            s.app.kill()
            s.app.wait()
            sample = lines(s.profile("JOSTL.ini"))
            s.start("/Config")
            self.wait_editor(s, "Intelligence Test")
            self.save_and_confirm(s)
            self.assertEqual(s.wait_exit(), 0)
            saved = lines(s.profile("JOSTL.ini"))

            def section(text, name):
                start = text.index("[%s]" % name)
                end = next((i for i in range(start + 1, len(text)) if text[i].startswith("[")), len(text))
                return [line for line in text[start:end] if line]

            self.assertEqual(section(saved, "Application"), [
                "[Application]", "Title=Intelligence Test", "Line1=Question 1.", "Line2=",
                "Line3=Can you operate a WINDOWS mouse?", "Line4=",
                "Line5=\"     Choose your answer carefully\"", "Line6=", "Line7="])
            for name in ("Buttons", "Exit", "Font", "Advanced"):
                self.assertEqual(section(saved, name), section(sample, name), name)


if __name__ == "__main__":
    main()
