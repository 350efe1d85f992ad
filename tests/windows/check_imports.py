"""JOSTL.exe travels alone: its import table names only DLLs that every
Windows has, and it stays small."""
import re
import subprocess
import sys
import unittest

EXE, OBJDUMP = sys.argv[1], sys.argv[2]
del sys.argv[1:]

# Windows' own DLLs (msvcrt is the system's C runtime, present since Windows 95).
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "shell32.dll", "advapi32.dll",
    "ole32.dll", "dwmapi.dll", "msvcrt.dll",
}


class Imports(unittest.TestCase):
    def test_only_system_dlls(self):
        out = subprocess.run([OBJDUMP, "-p", EXE], check=True, capture_output=True, text=True).stdout
        dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
        self.assertIn("user32.dll", dlls)
        self.assertEqual(dlls - SYSTEM_DLLS, set(), "runtime DLLs the exe would need beside it")

    def test_manifest_asks_for_common_controls_and_no_elevation(self):
        data = open(EXE, "rb").read()
        self.assertIn(b"Microsoft.Windows.Common-Controls", data)
        self.assertIn(b'level="asInvoker"', data)
        self.assertIn(b"PerMonitorV2", data)

    def test_at_most_one_megabyte(self):
        import os
        self.assertLessEqual(os.path.getsize(EXE), 1024 * 1024)


if __name__ == "__main__":
    unittest.main(verbosity=2)
