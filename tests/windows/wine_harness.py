"""Drives JOSTL.exe under Wine in a private X server, as a person would use it.

The Wine prefix comes from scripts/with-wine.sh (one per test run). Each
WineSession starts its own Xvfb and a fresh Wine server for it, so Wine's
desktop follows that display; the program runs from a folder of its own
(seen by Windows under Z:), and %APPDATA%\\JOSTL starts empty.
"""
import glob
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Image, Session, parse_ppm, read_display, start_xvfb  # noqa: E402,F401

JOSTL_EXE = os.environ.get("JOSTL_EXE", "")
DIALOG = (285, 290, 453, 188)  # the dialog's outer rectangle, centred on 1024 x 768


def wine_env():
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    return env


def appdata():
    """%APPDATA% of the prefix's user, as a Linux path."""
    prefix = os.environ["WINEPREFIX"]
    found = [p for p in glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming"))
             if os.sep + "Public" + os.sep not in p]
    assert found, "no user folder in the Wine prefix"
    return found[0]


def windows_path(path):
    """A Linux path as Windows sees it through drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start_monitors(heads):
    """Monitors side by side, as Wine sees them: Xephyr screens joined by
    Xinerama (without RandR, which would show Wine one screen), inside an Xvfb
    of their size. heads: (width, height, left, top) each, the primary first.
    Returns (processes, display name)."""
    width = max(w + x for w, h, x, y in heads)
    height = max(h + y for w, h, x, y in heads)
    host, host_display = start_xvfb(width, height)
    read, write = os.pipe()
    screens = [a for w, h, x, y in heads for a in ("-screen", "%dx%d+%d+%d" % (w, h, x, y))]
    nested = subprocess.Popen(["Xephyr", "-displayfd", str(write), "+xinerama", "-extension", "RANDR", *screens,
                               "-nolisten", "tcp", "-noreset"],
                              env=dict(os.environ, DISPLAY=host_display), pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        return [nested, host], read_display(read, "Xephyr")
    except RuntimeError:
        host.kill()
        raise


class WineSession(Session):
    def __init__(self, width=1024, height=768, exe_name="JOSTL.exe", dpi=96, heads=None):
        if "WINEPREFIX" not in os.environ:
            raise unittest.SkipTest("run through scripts/with-wine.sh")
        import tempfile
        self.tmp = tempfile.mkdtemp(prefix="jostl-wine-e2e-")
        self.procs = []
        self.app = None
        self.exe_dir = os.path.join(self.tmp, "bin")
        os.makedirs(self.exe_dir)
        self.exe = os.path.join(self.exe_dir, exe_name)
        shutil.copy(JOSTL_EXE, self.exe)
        self.profile_dir = os.path.join(appdata(), "JOSTL")
        shutil.rmtree(self.profile_dir, ignore_errors=True)
        if heads:
            servers, self.display = start_monitors(heads)
            self.xvfb = servers[0]
            self.procs += servers[1:]
        else:
            self.xvfb, self.display = start_xvfb(width, height)
        self.env = dict(wine_env(), DISPLAY=self.display)
        # A fresh server: Wine's desktop takes the display of its first program.
        self._wineserver("-k")
        self._wineserver("-p")
        # The display scale (LogPixels), for this session only.
        self.dpi = dpi
        if dpi != 96:
            self._reg("add", "/t", "REG_DWORD", "/d", str(dpi))

    def _reg(self, *args):
        subprocess.run(["wine", "reg", args[0], r"HKCU\Control Panel\Desktop", "/v", "LogPixels", *args[1:], "/f"],
                       env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _wineserver(self, flag):
        subprocess.run(["wineserver", flag], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def start(self, *args, cwd=None):
        # Output goes to a file: Wine's helpers keep a pipe open after the program ends.
        self.log_path = os.path.join(self.tmp, "output.log")
        with open(self.log_path, "ab") as log:
            self.app = subprocess.Popen(["wine", self.exe, *args], env=self.env, cwd=cwd or self.tmp,
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        return self.app

    def wait_exit(self, timeout=15):
        return super().wait_exit(timeout)

    def close(self):
        if self.app and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        if self.dpi != 96 and self.xvfb.poll() is None:
            self._reg("delete")
            self.dpi = 96
        self._wineserver("-k")
        for p in [self.xvfb] + self.procs[::-1]:
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def wait_for(self, predicate, timeout, message):
        try:
            return Session.wait_for(predicate, timeout, message)
        except AssertionError:
            raise AssertionError(message + "\n" + self.evidence()) from None

    def evidence(self):
        """What a failed wait saw: the program's state, the visible windows, its output."""
        state = "running" if self.app and self.app.poll() is None else \
            "ended with %s" % (self.app.returncode if self.app else "no program")
        names = []
        for w in self.windows(".*"):
            out = subprocess.run(["xdotool", "getwindowname", str(w)], env=self.env, capture_output=True, text=True)
            names.append("%s %r" % (w, out.stdout.strip()))
        where = os.environ.get("JOSTL_EVIDENCE_DIR")
        if where:
            os.makedirs(where, exist_ok=True)
            shot = os.path.join(where, "%s-%d.ppm" % (os.path.basename(self.tmp), int(time.time())))
            try:
                self.screenshot().save(shot)
                names.append("screenshot: " + shot)
            except subprocess.CalledProcessError:
                pass
        log = self.output()[-2000:] if getattr(self, "log_path", None) and os.path.exists(self.log_path) else ""
        return "program %s; visible windows: %s\noutput: %s" % (state, "; ".join(names) or "none", log or "none")

    def wait_window(self, name_regex, timeout=30):
        return self.wait_for(lambda: self.windows(name_regex), timeout, "no visible window named %r" % name_regex)[0]

    def wait_screen(self, predicate, timeout=15, message="the screen did not show what was expected"):
        return self.wait_for(lambda: (lambda s: s if predicate(s) else None)(self.screenshot()), timeout, message)

    def message_text(self, caption, timeout=15):
        """The text of the shown message box with that caption."""
        out_path = os.path.join(self.tmp, "message.txt")

        def read():
            # A file, not a pipe: Wine's helpers may hold a pipe open.
            with open(out_path, "wb") as out:
                done = subprocess.run(["wine", os.environ["MESSAGE_TEXT_EXE"], caption], env=self.env,
                                      stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
            with open(out_path, "rb") as f:
                return f.read().decode() if done.returncode == 0 else None
        return self.wait_for(read, timeout, "no message box captioned %r" % caption)

    def write_beside_exe(self, name, text):
        path = os.path.join(self.exe_dir, name)
        with open(path, "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)
        return path


def patterned_desktop(width=1024, height=768):
    """A picture with detail everywhere, so a shifted or stale pixel shows."""
    data = bytearray(width * height * 3)
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            data[i] = (x * 7 + y) & 0xFF
            data[i + 1] = (y * 5) & 0xFF
            data[i + 2] = ((x ^ y) * 3) & 0xFF
    return Image(width, height, bytes(data))


def main():
    unittest.main(verbosity=2)
