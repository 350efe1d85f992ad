"""JOSTL.exe /Config under Wine: the editor at the dialog's place, the title
dialog, saving, and closing without saving."""
import os
import time
import unittest

from wine_harness import DIALOG, WineSession, main, windows_path

L, T, W, H = DIALOG
# Wine's own frame without a window manager: 4-pixel border, 19-pixel caption.
CX, CY = L + 4, T + 4 + 19
ORIGINAL = (
    b"[Application]\r\nTitle=Brain Test\r\nLine1=Question 1.\r\n"
    b"[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\nThird=Duh!\r\n"
    b"[Exit]\r\nRun=notepad.exe\r\n[Font]\r\nSize1=12\r\n"
)


class ConfigEditor(unittest.TestCase):
    def setUp(self):
        self.s = WineSession()
        self.addCleanup(self.s.close)
        os.replace(self.s.exe, os.path.join(self.s.exe_dir, "Prank.exe"))
        self.s.exe = os.path.join(self.s.exe_dir, "Prank.exe")
        self.ini = self.s.write_beside_exe("Prank.ini", ORIGINAL)
        self.s.start("/Config")
        self.editor = self.s.wait_window("^Brain Test$")
        time.sleep(0.5)

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    def test_the_editor_stands_where_the_dialog_stood(self):
        self.assertEqual(self.s.geometry(self.editor), DIALOG)

    def test_save_writes_the_edited_joke_and_ends(self):
        # Line 2: the edit under "Title", one line down.
        self.s.click(CX + 100, CY + 14 + 16 + 8)
        self.s.key("End", *["BackSpace"] * 10)
        self.s.type("Are you sure?")
        # Shift+Enter moves on to line 3.
        self.s.key("shift+Return", "End")
        self.s.type("!")
        # Title dialog: no way out but OK.
        self.s.click(CX + 8 + 30, CY + 7)
        self.s.wait_window("^Enter the TITLE$")
        self.s.key("Escape")
        time.sleep(0.5)
        self.assertTrue(self.s.windows("^Enter the TITLE$"))
        self.s.key("End", *["BackSpace"] * 20)
        self.s.type("Brain Test 2")
        self.s.key("Return")
        self.s.wait_window("^Brain Test 2$")
        # Save, then OK in the confirmation.
        self.s.click(CX + 402 + 20, CY + 24 + 40)
        self.s.wait_window("^Exit and Save$")
        self.s.key("Return")
        self.assertEqual(self.s.wait_exit(), 0)
        data = self.read_ini()
        self.assertTrue(data.startswith(b"[Application]\r\nTitle=Brain Test 2\r\nLine1=Question 1.\r\n"
                                        b"Line2=Are you sure?\r\nLine3=Line 3!\r\n"), data)
        # Exit and Font untouched; Buttons and Notes moved to the end; no Second.
        self.assertIn(b"[Exit]\r\nRun=notepad.exe\r\n[Font]\r\nSize1=12\r\n[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\n"
                      b"Third=Duh!\r\n[Notes]\r\n", data)
        self.assertNotIn(b"Second", data)
        self.assertIn(b"[Comments/Suggestions]\r\nEmail=", data)

    def test_caption_edits_light_up_while_focused_and_a_switched_off_button_is_not_saved(self):
        # eFirst lies inside ButtonA, right of its check box.
        inside = (CX + 45 + 40, CY + 136 + 10)
        # Sampled once drawn: a loaded machine may still be painting the editor.
        face = self.s.wait_settled((CX + 45, CY + 136, 60, 20)).pixel(*inside)
        self.s.click(*inside)
        lit = self.s.wait_screen(lambda sh: sh.pixel(*inside) != face, message="eFirst did not light up").pixel(*inside)
        self.s.key("Tab")  # on to cbSecond
        self.s.wait_screen(lambda sh: sh.pixel(*inside) == face, message="eFirst stayed lit")
        self.assertNotEqual(lit, face)
        # Switch off the third button, then save.
        self.s.click(CX + 223 + 7, CY + 138 + 8)
        self.s.click(CX + 402 + 20, CY + 24 + 40)
        self.s.wait_window("^Exit and Save$")
        self.s.key("Return")
        self.assertEqual(self.s.wait_exit(), 0)
        data = self.read_ini()
        self.assertIn(b"[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\n[Notes]", data)

    def test_a_read_only_file_is_refused_and_the_editor_stays(self):
        os.chmod(self.ini, 0o444)  # Wine shows a file without write permission as read-only
        self.addCleanup(os.chmod, self.ini, 0o644)
        self.s.click(CX + 402 + 20, CY + 24 + 40)
        self.s.wait_window("^Exit and Save$")
        self.s.key("Return")
        # The error box, captioned with the application title.
        self.s.wait_for(lambda: [w for w in self.s.windows("^Brain Test$") if w != self.editor], 15, "no error box")
        self.assertEqual(self.s.message_text("Brain Test"), "Unable to write to %s." % windows_path(self.ini))
        self.s.key("Return")
        time.sleep(0.5)
        self.assertIsNone(self.s.app.poll())
        self.assertTrue(self.s.windows("^Brain Test$"))
        self.assertEqual(self.read_ini(), ORIGINAL)

    def test_enter_and_escape_change_nothing_and_closing_saves_nothing(self):
        self.s.click(CX + 100, CY + 14 + 8)
        self.s.key("Return", "Escape")
        time.sleep(0.5)
        self.assertIsNone(self.s.app.poll())
        self.s.type("x")
        self.s.key("alt+F4")
        self.assertEqual(self.s.wait_exit(), 0)
        self.assertEqual(self.read_ini(), ORIGINAL)


if __name__ == "__main__":
    main()
