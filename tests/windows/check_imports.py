"""JOSTL.exe travels alone: its import table names only DLLs that every
Windows has, its header names the Windows those imports need, it is built
hardened, and it stays small."""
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


# Calls that Windows 10 (1607) brought, imported directly by the exe.
WINDOWS_10_CALLS = ("GetDpiForWindow", "AdjustWindowRectExForDpi", "GetSystemMetricsForDpi",
                    "SetThreadDpiAwarenessContext", "GetDpiForSystem")


class Imports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.header = subprocess.run([OBJDUMP, "-p", EXE], check=True, capture_output=True, text=True).stdout

    def field(self, name, base=10):
        return int(re.search(r"^%s\s+(\S+)" % name, self.header, re.M).group(1), base)

    def test_only_system_dlls(self):
        out = self.header
        dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
        self.assertIn("user32.dll", dlls)
        self.assertEqual(dlls - SYSTEM_DLLS, set(), "runtime DLLs the exe would need beside it")

    def test_manifest_asks_for_common_controls_and_no_elevation(self):
        data = open(EXE, "rb").read()
        self.assertIn(b"Microsoft.Windows.Common-Controls", data)
        self.assertIn(b'level="asInvoker"', data)
        self.assertIn(b"PerMonitorV2", data)

    def test_the_header_names_the_windows_that_the_imports_need(self):
        # An older Windows then refuses the exe plainly, instead of failing
        # at a missing entry point.
        imported = [name for name in WINDOWS_10_CALLS if re.search(r"\s%s$" % name, self.header, re.M)]
        needed = (10, 0) if imported else (6, 0)
        for kind in ("OSystem", "Subsystem"):
            have = (self.field("Major%sVersion" % kind), self.field("Minor%sVersion" % kind))
            self.assertEqual(have, needed, (kind, imported))

    def test_hardened(self):
        # ASLR (high entropy too) and DEP, the stack protector and FORTIFY's checks.
        characteristics = self.field("DllCharacteristics", 16)
        for flag, name in ((0x20, "HIGH_ENTROPY_VA"), (0x40, "DYNAMIC_BASE"), (0x100, "NX_COMPAT")):
            self.assertTrue(characteristics & flag, name)
        with open(EXE, "rb") as f:
            data = f.read()
        for message in (b"*** stack smashing detected ***", b"*** buffer overflow detected ***"):
            self.assertTrue(message in data, "no %s: built without it" % message.decode())

    def test_at_most_one_megabyte(self):
        import os
        self.assertLessEqual(os.path.getsize(EXE), 1024 * 1024)


if __name__ == "__main__":
    unittest.main(verbosity=2)
