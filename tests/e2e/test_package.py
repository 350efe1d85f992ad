"""The Debian package as a user gets it: built, unpacked into a scratch root,
the installed program started, and a joke made from it."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import Session, install_as, main
from test_joke_screen import DW, L, T, button_at

SOURCE = os.environ.get("JOSTL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("JOSTL_PACKAGE_BUILD_DIR", os.path.join(SOURCE, "build", "release"))


def build_package():
    subprocess.run(["cmake", "-S", SOURCE, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DJOSTL_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    for old in glob.glob(os.path.join(BUILD, "jostl_*.deb")):
        os.remove(old)
    subprocess.run(["nice", "cmake", "--build", BUILD, "--target", "package", "--", "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    debs = glob.glob(os.path.join(BUILD, "jostl_*.deb"))
    assert len(debs) == 1, debs
    return debs[0]


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = build_package()
        cls.root = tempfile.mkdtemp(prefix="jostl-root-")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "jostl")
        depends = self.field("Depends")
        for library in ("libc6", "libqt6widgets6", "libxcb1"):
            self.assertIn(library, depends)
        self.assertEqual(self.field("Recommends"), "fonts-wine")

    def test_installs_the_program_and_its_licence(self):
        files = sorted(os.path.relpath(os.path.join(d, f), self.root)
                       for d, _, fs in os.walk(self.root) for f in fs)
        self.assertEqual(files, ["usr/bin/jostl", "usr/share/applications/jostl.desktop", "usr/share/doc/jostl/copyright"])
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/jostl"), os.X_OK))
        with open(os.path.join(self.root, "usr/share/doc/jostl/copyright")) as f:
            self.assertIn("Permission is hereby granted", f.read())

    def test_kwin_may_photograph_the_screen_for_the_installed_program(self):
        with open(os.path.join(self.root, "usr/share/applications/jostl.desktop")) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        self.assertIn("Exec=/usr/bin/jostl", lines)
        self.assertIn("X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2", lines)
        if shutil.which("desktop-file-validate"):
            out = subprocess.run(["desktop-file-validate", os.path.join(self.root, "usr/share/applications/jostl.desktop")],
                                 capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def test_the_installed_program_runs_and_makes_a_joke(self):
        exe = os.path.join(self.root, "usr/bin/jostl")
        with Session(exe=exe) as s:
            s.start()  # no file yet: the sample and the instructions
            s.wait_window("^Jostlemaker$")
            self.assertTrue(s.profile("JOSTL.ini").startswith(b"[Application]\n"))
            s.app.kill()
            s.app.wait()
            # A link under the joke's name, its file in the configuration directory.
            s.write_profile("prank.ini", "[Application]\nTitle=Brain Test\n")
            s.start(exe=install_as(s, "prank"))
            s.wait_window("^Brain Test$")
            s.wait_for(lambda: button_at(s.screenshot(), L + DW - 85, T + 148), 20, "the joke screen did not appear")
            s.key("Return")  # Quit
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    main()
