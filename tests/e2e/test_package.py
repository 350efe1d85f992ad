"""The Debian package as a user gets it: built twice, in two folders, to the
same bytes; clean for lintian; unpacked into a scratch root, the installed
program started, and a joke made from it."""
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import rebuild  # noqa: E402
from harness import Session, install_as, main  # noqa: E402
from test_joke_screen import DW, L, T, button_at  # noqa: E402

SOURCE = os.path.abspath(os.environ.get("JOSTL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.path.abspath(os.environ.get("JOSTL_PACKAGE_BUILD_DIR", os.path.join(SOURCE, "build", "release")))
# The second build: a copy of the source elsewhere, built one level below it.
COPY = os.path.abspath(os.environ.get("JOSTL_REBUILD_DIR", BUILD + "-rebuild")) + "/jostl-copy"
COPY_BUILD = os.path.join(COPY, "out")


def build_package(source, build, env=None):
    for old in glob.glob(os.path.join(build, "jostl_*.deb")):
        os.remove(old)
    rebuild.build(source, build, "package", env=env)
    debs = glob.glob(os.path.join(build, "jostl_*.deb"))
    assert len(debs) == 1, debs
    return debs[0]


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.epoch = int(rebuild.source_date_epoch(SOURCE))
        started = time.monotonic()
        cls.deb = build_package(SOURCE, BUILD)
        cls.first_seconds = time.monotonic() - started
        cls.root = tempfile.mkdtemp(prefix="jostl-root-")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_a_second_build_elsewhere_gives_the_same_bytes(self):
        started = time.monotonic()
        rebuild.copy_source(SOURCE, COPY)
        # The copy has no history of its own: it is told the commit's date.
        again = build_package(COPY, COPY_BUILD, env={"SOURCE_DATE_EPOCH": str(self.epoch)})
        print("\nfirst build %.0f s, second build in %s %.0f s" % (self.first_seconds, COPY_BUILD,
                                                                   time.monotonic() - started), file=sys.stderr)
        for mine, theirs in ((self.deb, again), (os.path.join(BUILD, "jostl"), os.path.join(COPY_BUILD, "jostl"))):
            self.assertIsNone(rebuild.difference(mine, theirs))
            self.assertEqual(rebuild.folders_named(mine, [SOURCE, BUILD, COPY]), [], mine)
        self.assertEqual(os.path.basename(again), os.path.basename(self.deb))

    def test_file_dates_are_the_last_commits(self):
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], capture_output=True, check=True).stdout
        with tempfile.TemporaryFile() as f:
            f.write(listing)
            f.seek(0)
            with tarfile.open(fileobj=f) as data:
                members = data.getmembers()
        names = [m.name for m in members]
        self.assertEqual(names, sorted(names))
        self.assertEqual({(m.mtime, m.uname, m.gname) for m in members}, {(self.epoch, "root", "root")})
        self.assertEqual({m.mode for m in members if m.isdir()}, {0o755})

    def test_lintian_has_nothing_to_say_even_pedantic(self):
        out = subprocess.run(["lintian", "--pedantic", "-I", "-E", "--fail-on", "error,warning,info,pedantic",
                              self.deb], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertEqual(out.stdout, "")
        # What it is told to let pass, each with its reason above it.
        with open(os.path.join(self.root, "usr/share/lintian/overrides/jostl")) as f:
            lines = f.read().splitlines()
        for i, line in enumerate(lines):
            if line and not line.startswith("#"):
                self.assertTrue(i > 0 and lines[i - 1].startswith("# "), "an override without its reason: " + line)

    def test_hardening_check_passes(self):
        # Control flow protection (CET) is left out of the check: the objects
        # are built with it, but Debian 12's C start files (crt1.o, crti.o)
        # carry no CET marks, so no program linked on it is marked.
        out = subprocess.run(["hardening-check", "--nocfprotection", os.path.join(self.root, "usr/games/jostl")],
                             capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        for line in (" Stack protected: yes", " Fortify Source functions: yes", " Read-only relocations: yes",
                     " Immediate binding: yes", " Position Independent Executable: yes"):
            self.assertIn(line, out.stdout)

    def test_the_software_centres_entry_validates_and_matches_the_package(self):
        metainfo = os.path.join(self.root, "usr/share/metainfo/org.example.jostl.metainfo.xml")
        # --no-net: the entry's addresses are not looked up from here.
        out = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo],
                             capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        import xml.etree.ElementTree as ET
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.findtext("launchable"), "jostl.desktop")
        self.assertEqual(component.findtext("icon"), "jostl")
        self.assertEqual(component.findtext("project_license"), "MIT")
        # Its releases are the changelog's entries, newest first.
        with gzip.open(os.path.join(self.root, "usr/share/doc/jostl/changelog.Debian.gz"), "rt") as f:
            versions = re.findall(r"^jostl \(([^-)]+)-\d+\)", f.read(), re.M)
        self.assertEqual([r.get("version") for r in component.iter("release")], versions)
        self.assertEqual(versions[0], self.field("Version").split("-")[0])

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "jostl")
        self.assertEqual(self.field("Section"), "games")
        depends = self.field("Depends")
        for library in ("libc6", "libqt6widgets6", "libxcb1"):
            self.assertIn(library, depends)
        self.assertEqual(self.field("Recommends"), "fonts-wine, qt6-wayland")
        # The version is the changelog's top entry.
        with gzip.open(os.path.join(self.root, "usr/share/doc/jostl/changelog.Debian.gz"), "rt") as f:
            top = f.readline()
        self.assertEqual(top, "jostl (%s) unstable; urgency=medium\n" % self.field("Version"))
        # And the program's own, as --version says it.
        said = subprocess.run([os.path.join(self.root, "usr/games/jostl"), "--version"], capture_output=True,
                              text=True, check=True).stdout
        self.assertEqual(said.splitlines()[0], "jostl (JOSTL) " + self.field("Version").split("-")[0])

    def test_installs_the_program_its_manual_and_its_licence(self):
        files = sorted(os.path.relpath(os.path.join(d, f), self.root)
                       for d, _, fs in os.walk(self.root) for f in fs)
        icons = ["usr/share/icons/hicolor/%s/apps/jostl.png" % size
                 for size in ("128x128", "16x16", "22x22", "24x24", "256x256", "32x32", "48x48", "64x64")]
        self.assertEqual(files, ["usr/games/jostl", "usr/share/applications/jostl.desktop",
                                 "usr/share/doc/jostl/changelog.Debian.gz", "usr/share/doc/jostl/copyright",
                                 *icons, "usr/share/icons/hicolor/scalable/apps/jostl.svg",
                                 "usr/share/lintian/overrides/jostl", "usr/share/man/man6/jostl.6.gz",
                                 "usr/share/metainfo/org.example.jostl.metainfo.xml"])
        for icon in icons:  # each PNG the size its folder says
            with open(os.path.join(self.root, icon), "rb") as f:
                head = f.read(24)
            size = int(icon.split("/")[4].split("x")[0])
            self.assertEqual((head[:8], head[16:24]), (b"\x89PNG\r\n\x1a\n", struct.pack(">II", size, size)), icon)
        self.assertTrue(os.access(os.path.join(self.root, "usr/games/jostl"), os.X_OK))
        with open(os.path.join(self.root, "usr/share/doc/jostl/copyright")) as f:
            copyright_file = f.read()
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nFiles: *\nCopyright: 2026 The JOSTL developers\nLicense: Expat\n", copyright_file)
        # The licence's text word for word, as the format indents it.
        body = copyright_file.split("License: Expat\n", 1)[1]
        self.assertEqual(re.sub(r"(?m)^ \.?", "", body).strip(), licence.split("\n\n", 2)[2].strip())

    def test_man_shows_the_manual_page(self):
        out = subprocess.run(["man", "--warnings", "-l", os.path.join(self.root, "usr/share/man/man6/jostl.6.gz")],
                             capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual((out.returncode, out.stderr), (0, ""))
        sections = re.findall(r"^([A-Z][A-Z ]+)$", out.stdout, re.M)
        self.assertEqual(sections, ["NAME", "SYNOPSIS", "DESCRIPTION", "ARGUMENTS", "FILES", "ENVIRONMENT",
                                    "EXIT STATUS", "THE WINDOWS PROGRAM", "BUGS", "EXAMPLES", "SEE ALSO"])
        body = out.stdout.split("\nEXAMPLES\n", 1)[1]
        for line in ("ln -s /usr/games/jostl ~/bin/prank", "~/bin/prank /Config"):
            self.assertIn(line, body)
        self.assertIn("Report bugs to", out.stdout.split("\nBUGS\n", 1)[1])
        text = " ".join(out.stdout.split())
        for words in ("JOSTL(6)", "/Config", "--help", "--version", "~/.config/jostl/JOSTL.ini",
                      "XDG_CONFIG_HOME", "beside the executable", "%APPDATA%\\JOSTL\\Prank.ini",
                      "jostl " + self.field("Version").split("-")[0]):
            self.assertIn(words, text)

    def test_the_desktop_entry_validates_grants_kwin_and_offers_the_editor(self):
        entry = os.path.join(self.root, "usr/share/applications/jostl.desktop")
        out = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((out.returncode, out.stdout + out.stderr), (0, ""))
        groups = {}
        with open(entry) as f:
            for line in f.read().splitlines():
                if line.startswith("["):
                    group = groups.setdefault(line.strip("[]"), {})
                elif "=" in line:
                    group.__setitem__(*line.split("=", 1))
        main_entry = groups["Desktop Entry"]
        # KWin photographs the screen for the executable the entry names.
        self.assertEqual(main_entry["Exec"], "/usr/games/jostl")
        self.assertEqual(main_entry["X-KDE-DBUS-Restricted-Interfaces"], "org.kde.KWin.ScreenShot2")
        self.assertEqual(main_entry["Icon"], "jostl")
        self.assertIn("prank", main_entry["Keywords"].split(";"))
        self.assertEqual(main_entry["Actions"], "Edit;")
        self.assertEqual(groups["Desktop Action Edit"], {"Name": "Edit the joke", "Exec": "/usr/games/jostl /Config"})

    def test_the_installed_program_runs_and_makes_a_joke(self):
        exe = os.path.join(self.root, "usr/games/jostl")
        with Session(exe=exe) as s:
            s.start()  # no file yet: the sample and the instructions
            s.wait_window("^Jostlemaker$")
            self.assertTrue(s.profile("JOSTL.ini").startswith(b"[Application]\n"))
            s.app.kill()
            s.app.wait()
            # A link under the joke's name, its file in the configuration directory.
            s.write_profile("prank.ini", "[Application]\nTitle=Brain Test\n")
            s.start(exe=install_as(s, "prank"))
            dialog = s.wait_window("^Brain Test$")
            # The window carries the program's icon, for the task bar.
            icon = subprocess.run(["xprop", "-id", str(dialog), "_NET_WM_ICON"], env=s.env, capture_output=True,
                                  text=True).stdout
            self.assertIn("Icon (16 x 16)", icon)
            s.wait_for(lambda: button_at(s.screenshot(), L + DW - 85, T + 148), 20, "the joke screen did not appear")
            s.key("Return")  # Quit
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    main()
