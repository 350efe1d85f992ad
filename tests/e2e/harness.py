"""Drives the real binary in a private X server, as a person would use it.

Each Session starts its own Xvfb (optionally with openbox), a private
XDG_CONFIG_HOME, and offers pointer/key input through xdotool and screenshots
of the root window as raw RGB pixels.
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

JOSTL = os.environ.get("JOSTL_BINARY", "")


class Image:
    """An RGB screenshot: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        rows = []
        for yy in range(y, y + h):
            i = (yy * self.width + x) * 3
            rows.append(self.data[i:i + w * 3])
        return b"".join(rows)

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)


def parse_ppm(blob):
    # P6 header: magic, width, height, maxval, each separated by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not blob[pos:pos + 1].isspace():
            pos += 1
        fields.append(blob[start:pos])
    assert fields[0] == b"P6", fields[0]
    return Image(int(fields[1]), int(fields[2]), blob[pos + 1:])


def start_xvfb(width, height, extra_args=()):
    """Starts a private X server; returns (process, display name)."""
    displayfd_r, displayfd_w = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(displayfd_w), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset", *extra_args],
        pass_fds=(displayfd_w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(displayfd_w)
    return proc, read_display(displayfd_r, "Xvfb")


XORG_DUMMY = """Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "{mode}" {clock:.2f} {w} {hs} {he} {ht} {h} {vs} {ve} {vt} -hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual {width} {height}
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
"""


def xorg_outputs_missing():
    """Why a server with an output per monitor cannot start here; empty when it can."""
    if not shutil.which("Xorg") or not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
        return "Xorg and its dummy driver are not installed"
    return "" if os.geteuid() == 0 else "Xorg's dummy driver needs root"


def start_xorg_outputs(tmp, outputs):
    """Starts a private Xorg on the dummy driver with one connected output per
    (width, height, x, y, primary) of `outputs`, in that order: monitors as the
    window managers that go by outputs (xfwm4, KWin) see real ones, where a
    monitor split off Xvfb's one output is none to them. Returns (process,
    display name); the pointer rests at the screen's centre, as at a start."""
    w, h = outputs[0][:2]
    if any(o[:2] != (w, h) for o in outputs):
        raise ValueError("the outputs share one size")
    width, height = max(o[0] + o[2] for o in outputs), max(o[1] + o[3] for o in outputs)
    mode = "%dx%d" % (w, h)
    conf = os.path.join(tmp, "xorg.conf")
    with open(conf, "w") as f:
        # A 60 Hz mode with a CRT's blanking: the server refuses narrower ones.
        blank = (w * 3 // 10 + 7) // 8 * 8
        f.write(XORG_DUMMY.format(mode=mode, clock=(w + blank) * (h + 30) * 60 / 1e6, w=w, hs=w + blank // 6,
                                  he=w + blank // 2, ht=w + blank, h=h, vs=h + 3, ve=h + 7, vt=h + 30,
                                  width=width, height=height))
    confdir = os.path.join(tmp, "xorg.conf.d")
    os.makedirs(confdir, exist_ok=True)
    r, wfd = os.pipe()
    proc = subprocess.Popen(["Xorg", "-displayfd", str(wfd), "-config", conf, "-configdir", confdir,
                             "-logfile", os.path.join(tmp, "xorg.log"), "-nolisten", "tcp", "-noreset",
                             "-novtswitch", "-sharevts"],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    try:
        display = read_display(r, "Xorg")
        env = dict(os.environ, DISPLAY=display)
        args = ["xrandr", "--fb", "%dx%d" % (width, height)]
        for i, (_, _, x, y, primary) in enumerate(outputs):
            name = "DUMMY%d" % i
            if i:
                subprocess.run(["xrandr", "--addmode", name, mode], env=env, check=True)
            args += ["--output", name, "--mode", mode, "--pos", "%dx%d" % (x, y)] + (["--primary"] if primary else [])
        subprocess.run(args, env=env, check=True)
        # Probed once more: the driver tells an output connected only once
        # it has a mode, and clients that read the last probe's state (GDK's,
        # so xfwm4's) would see the others' outputs disconnected.
        subprocess.run(["xrandr", "--query"], env=env, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["xdotool", "mousemove", str(width // 2), str(height // 2)], env=env, check=True)
    except BaseException:
        proc.kill()
        proc.wait()
        raise
    return proc, display


def read_display(displayfd, server):
    """The display name an X server started with -displayfd writes; closes the pipe."""
    number = b""
    try:
        while not number.endswith(b"\n"):
            chunk = os.read(displayfd, 16)
            if not chunk:
                raise RuntimeError(server + " did not start")
            number += chunk
    finally:
        os.close(displayfd)
    return ":" + number.decode().strip()


class Session:
    def __init__(self, width=1024, height=768, window_manager=False, exe=None, env=None, xvfb_args=(), monitors=(),
                 outputs=()):
        """monitors: (name, geometry, outputs) for `xrandr --setmonitor` to split the screen
        before the window manager starts; a name starting with "*" is the primary.
        outputs: (width, height, x, y, primary) of each monitor, for
        an X server with an output per monitor (start_xorg_outputs) in place of Xvfb."""
        self.tmp = tempfile.mkdtemp(prefix="jostl-e2e-")
        self.config_home = os.path.join(self.tmp, "config")
        self.profile_dir = os.path.join(self.config_home, "jostl")
        os.makedirs(self.profile_dir)
        self.exe = exe or JOSTL
        self.procs = []
        self.app = None
        if outputs:
            self.xvfb, self.display = start_xorg_outputs(self.tmp, outputs)
        else:
            self.xvfb, self.display = start_xvfb(width, height, xvfb_args)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=self.config_home,
                        HOME=self.tmp, QT_QPA_PLATFORM="xcb")
        self.env.pop("QT_SCALE_FACTOR", None)
        if env:
            self.env.update(env)
        try:
            for monitor in monitors:
                subprocess.run(["xrandr", "--setmonitor", *monitor], env=self.env, check=True,
                               stdout=subprocess.DEVNULL)
            if window_manager:
                self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                self.wait_for(lambda: self._has_wm(), 10, "openbox did not start")
        except BaseException:
            self.close()  # no X server left behind
            raise

    # ---- processes ----

    def _has_wm(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True).stdout
        return "window id" in out

    def start(self, *args, exe=None, cwd=None, preexec_fn=None):
        """Starts the program; returns the Popen. preexec_fn runs in the child before exec."""
        # Output goes to a file: an unread pipe would block a chatty program.
        self.log_path = os.path.join(self.tmp, "output.log")
        with open(self.log_path, "ab") as log:
            self.app = subprocess.Popen([exe or self.exe, *args], env=self.env, cwd=cwd or self.tmp,
                                        stdout=log, stderr=subprocess.STDOUT, preexec_fn=preexec_fn)
        return self.app

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_exit(self, timeout=10):
        try:
            self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("program did not end within %ss" % timeout)
        return self.app.returncode

    def close(self):
        for p in [self.app] + self.procs[::-1] + [self.xvfb]:
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- waiting ----

    @staticmethod
    def wait_for(predicate, timeout, message):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError(message)

    def windows(self, name_regex=None, visible=True):
        """Window ids of the running program (optionally with a title matching the regex)."""
        cmd = ["xdotool", "search"]
        if visible:
            cmd.append("--onlyvisible")
        if name_regex is not None:
            cmd += ["--name", name_regex]
        else:
            cmd += ["--pid", str(self.app.pid)]
        out = subprocess.run(cmd, env=self.env, capture_output=True, text=True).stdout
        return [int(w) for w in out.split()]

    def task_bar_entries(self, name_regex="^Prank Test$"):
        """The windows so named that a task bar lists: those the window manager
        names its clients (a withdrawn one, as the hidden dialog, is none of
        them) and that do not ask to be left out of task bars."""
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], env=self.env, capture_output=True,
                             text=True).stdout
        clients = {int(w, 16) for w in out.split("#", 1)[-1].replace(",", " ").split() if w.startswith("0x")}

        def listed(w):
            state = subprocess.run(["xprop", "-id", str(w), "_NET_WM_STATE"], env=self.env, capture_output=True,
                                   text=True).stdout
            return w in clients and "_NET_WM_STATE_SKIP_TASKBAR" not in state
        return [w for w in self.windows(name_regex, visible=False) if listed(w)]

    def wait_window(self, name_regex, timeout=15):
        return self.wait_for(lambda: self.windows(name_regex), timeout,
                             "no visible window named %r" % name_regex)[0]

    def wait_settled(self, rect, timeout=15):
        """Waits until that part of the screen stops changing: a window just
        shown may still be painting on a loaded machine."""
        last = [None]

        def settled():
            time.sleep(0.2)
            now = self.screenshot()
            part = now.region(*rect)
            same, last[0] = part == last[0], part
            return now if same else None
        return self.wait_for(settled, timeout, "the screen at %r kept changing" % (rect,))

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the root window.
        (xdotool's window geometry counts a window manager's frame offset twice.)"""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env, capture_output=True, text=True).stdout
        info = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame; zeros without one."""
        out = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=self.env,
                             capture_output=True, text=True).stdout
        if "=" not in out:
            return 0, 0, 0, 0
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    # ---- input and output ----

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True)

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 20, text)

    def screenshot(self):
        blob = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, capture_output=True,
                              check=True).stdout
        return parse_ppm(blob)

    def set_root_picture(self, image):
        """Paints an Image as the root window's background: a desktop with detail."""
        path = os.path.join(self.tmp, "root.ppm")
        image.save(path)
        # display exits non-zero after setting the root window; the picture is what counts.
        subprocess.run(["display", "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def profile(self, name="JOSTL.ini"):
        path = os.path.join(self.profile_dir, name)
        with open(path, "rb") as f:
            return f.read()

    def write_profile(self, name, text):
        path = os.path.join(self.profile_dir, name)
        with open(path, "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)
        return path


def jump_tables(screen_w, screen_h, left, top, dialog_w=453, button=(75, 25)):
    """The three joke buttons' 32 places each, as the program draws them
    (fixed seed), and their home places: ({"A": [...], ...}, {"A": (x, y), ...})."""
    w, h = button
    home = {"A": (left + 10, top + 148)}
    home["B"] = (home["A"][0] + w + 30, top + 148)
    home["C"] = (home["B"][0] + w + 30, top + 148)
    a, b, c = home["A"], home["B"], home["C"]
    tables = {"A": [(a[0], a[1] - 2 * h), (c[0] - 5, a[1] - 2 * h)],
              "B": [(b[0], b[1] - 2 * h), (b[0] - (w + 24), b[1] - h // 2)],
              "C": [(left + dialog_w - 80, c[1] - 3 * h), (c[0] + 10, c[1] - 2 * h)]}
    state = 0

    def draw(n):
        nonlocal state
        state = (state * 134775813 + 1) & 0xFFFFFFFF
        return (state * n) >> 32
    for _ in range(30):
        for name in "ABC":
            x = draw(screen_w - 200) + 100 - w
            y = draw(screen_h - 200) + 100 - h
            tables[name].append((x, y))
    return tables, home


def pixels_changed_outside(a, b, rects):
    """Pixels that differ between two screenshots outside every (x, y, w, h) of rects."""
    changed = 0
    row = a.width * 3
    for y in range(a.height):
        i = y * row
        if a.data[i:i + row] == b.data[i:i + row]:
            continue
        spans = [(x, x + w) for x, ry, w, h in rects if ry <= y < ry + h]
        for x in range(a.width):
            if a.data[i + 3 * x:i + 3 * x + 3] != b.data[i + 3 * x:i + 3 * x + 3] and \
                    not any(x0 <= x < x1 for x0, x1 in spans):
                changed += 1
    return changed


def wait_same_picture(session, reference, rects, timeout, message):
    """Waits until every pixel of the screen outside rects is the reference's;
    a failure says how many are not."""
    try:
        session.wait_for(lambda: pixels_changed_outside(reference, session.screenshot(), rects) == 0, timeout, "")
    except AssertionError:
        changed = pixels_changed_outside(reference, session.screenshot(), rects)
        raise AssertionError("%s: %d pixels differ" % (message, changed)) from None


def install_as(session, name):
    """A link to the binary under another name: a joke named `name`."""
    bindir = os.path.join(session.tmp, "bin")
    os.makedirs(bindir, exist_ok=True)
    link = os.path.join(bindir, name)
    os.symlink(os.path.abspath(session.exe), link)
    return link


def main():
    unittest.main(verbosity=2)
