"""A headless Wayland desktop for the end-to-end tests.

sway (headless, pixman, one output, Xwayland on) with its own session bus,
PipeWire and the desktop portal (the wlroots backend for screenshots, the GTK
one for the access interface), a resident virtual keyboard (wtype) and pointer
(tests/e2e/wayland/virtual_pointer.cpp), and grim for screenshots. Or weston
on its X11 back end inside a private Xvfb: a desktop whose portal cannot take
screenshots. sway refuses to run as root: as root everything, the program
included, runs as the unprivileged user nobody.
"""
import itertools
import os
import shutil
import subprocess
import tempfile
import time

from harness import Session, parse_ppm, start_xvfb

NOBODY = 65534
TOOLS = {"sway": "sway", "grim": "grim", "wtype": "wtype", "weston": "weston", "dbus-daemon": "dbus-daemon",
         "gdbus": "libglib2.0-bin", "pipewire": "pipewire", "Xwayland": "xwayland"}
LIBEXEC = ["/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr",
           "/usr/libexec/xdg-desktop-portal-gtk"]


def missing():
    """Why a Wayland desktop cannot be had here, or None."""
    gone = [pkg for tool, pkg in TOOLS.items() if not shutil.which(tool)]
    gone += [os.path.basename(p) for p in LIBEXEC if not os.path.exists(p)]
    if not os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so") and \
            not any(os.path.exists(os.path.join(d, "qt6/plugins/platforms/libqwayland-generic.so"))
                    for d in ("/usr/lib", "/usr/lib64")):
        gone.append("qt6-wayland")
    if not os.environ.get("JOSTL_VIRTUAL_POINTER"):
        gone.append("libwayland-dev (the virtual pointer)")
    if gone:
        return "not installed: " + ", ".join(sorted(set(gone)))
    return None


def missing_for_bench():
    """missing(), less the pointer: the benchmark moves nothing."""
    saved = os.environ.get("JOSTL_VIRTUAL_POINTER")
    os.environ["JOSTL_VIRTUAL_POINTER"] = saved or "-"
    try:
        return missing()
    finally:
        if saved is None:
            del os.environ["JOSTL_VIRTUAL_POINTER"]


def as_user():
    """preexec_fn that drops root to nobody; None when not root."""
    if os.getuid() != 0:
        return None

    def drop():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
    return drop


class Desktop:
    """What both desktops share: a private runtime directory and session bus,
    processes started as the session's user, and their cleanup."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="jostl-wl-")
        self.runtime = os.path.join(self.tmp, "runtime")
        self.home = os.path.join(self.tmp, "home")
        for d in (self.runtime, self.home):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        os.chmod(self.tmp, 0o755)
        if os.getuid() == 0:
            for d in (self.runtime, self.home):
                os.chown(d, NOBODY, NOBODY)
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k in ("PATH", "LANG", "LC_ALL", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        DBUS_SESSION_BUS_ADDRESS="unix:path=%s/bus" % self.runtime)

    def runnable(self, path):
        """A program the session's user can run: as root, a copy in this
        desktop's directory (a build tree under root's home is closed to nobody)."""
        if os.getuid() != 0:
            return path
        bindir = os.path.join(self.tmp, "bin")
        os.makedirs(bindir, mode=0o755, exist_ok=True)
        copy = os.path.join(bindir, os.path.basename(path))
        if not os.path.exists(copy):
            shutil.copy2(path, copy)
            os.chmod(copy, 0o755)
        return copy

    def spawn(self, args, env=None, log=None, **kw):
        out = open(os.path.join(self.tmp, log), "ab") if log else subprocess.DEVNULL
        p = subprocess.Popen(args, env=env or self.env, stdout=kw.pop("stdout", out), stderr=out,
                             preexec_fn=as_user(), cwd=self.home, **kw)
        self.procs.append(p)
        return p

    def run(self, args, timeout=30, **kw):
        return subprocess.run(args, env=self.env, preexec_fn=as_user(), capture_output=True, timeout=timeout, **kw)

    def start_bus(self):
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address",
                    self.env["DBUS_SESSION_BUS_ADDRESS"]], log="dbus.log")
        Session.wait_for(lambda: os.path.exists(os.path.join(self.runtime, "bus")), 10, "no session bus")

    def start_portal(self, backends):
        """The portal and its backends, started (not bus-activated) with this
        desktop's variables."""
        for exe in backends:
            self.spawn([exe], log=os.path.basename(exe) + ".log")
        self.spawn(["/usr/libexec/xdg-desktop-portal"], log="xdg-desktop-portal.log")
        Session.wait_for(lambda: self.run(["gdbus", "introspect", "--session", "-d", "org.freedesktop.portal.Desktop",
                                           "-o", "/org/freedesktop/portal/desktop"]).returncode == 0,
                         30, "the desktop portal did not start")

    def logs(self):
        text = []
        for name in sorted(os.listdir(self.tmp)):
            if name.endswith(".log"):
                with open(os.path.join(self.tmp, name), "rb") as f:
                    text.append("--- %s\n%s" % (name, f.read()[-3000:].decode(errors="replace")))
        return "\n".join(text)

    def close(self):
        for p in self.procs[::-1]:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


SWAY_CONFIG = """\
xwayland enable
output HEADLESS-1 resolution {w}x{h} position 0 0 scale {scale} bg #2e5c8a solid_color
output HEADLESS-2 resolution {w}x{h} position {w} 0 scale {scale} bg #8a5c2e solid_color
default_border pixel 2
focus_follows_mouse no
exec sh -c 'echo "$DISPLAY" > {display_file}'
"""


class Sway(Desktop):
    def __init__(self, width=1920, height=1080, pointer=True, scale=1, outputs=1):
        """outputs: 1, or 2 side by side (the second one to the right)."""
        super().__init__()
        self.width, self.height = width, height
        self._requests = itertools.count()
        self.display_file = os.path.join(self.runtime, "x-display")
        config = os.path.join(self.tmp, "sway.conf")
        with open(config, "w") as f:
            f.write(SWAY_CONFIG.format(w=width, h=height, scale=scale, display_file=self.display_file))
        self.env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                        WLR_HEADLESS_OUTPUTS=str(outputs), XDG_CURRENT_DESKTOP="sway", XDG_SESSION_TYPE="wayland")
        try:
            self.start_bus()
            self.sway = self.spawn(["sway", "-c", config], log="sway.log")
            sockets = lambda: [n for n in os.listdir(self.runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
            self.env["WAYLAND_DISPLAY"] = Session.wait_for(sockets, 20, "sway did not start")[0]
            self.env["SWAYSOCK"] = Session.wait_for(
                lambda: next((os.path.join(self.runtime, n) for n in os.listdir(self.runtime)
                              if n.startswith("sway-ipc.")), None), 10, "no sway socket")
            self.spawn(["pipewire"], log="pipewire.log")
            Session.wait_for(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 10, "no PipeWire")
            self.start_portal(["/usr/libexec/xdg-desktop-portal-wlr", "/usr/libexec/xdg-desktop-portal-gtk"])
            self.warm_up()
            self.env["DISPLAY"] = Session.wait_for(lambda: self._read(self.display_file), 10, "no Xwayland display")
            # A resident keyboard and pointer: a headless seat has no devices.
            self.keyboard = self.spawn(["wtype", "-s", "100000000"], log="wtype.log")
            Session.wait_for(lambda: self.seat_has("keyboard"), 10, "no virtual keyboard")
            if pointer:
                self.pointer = self.spawn([self.runnable(os.environ["JOSTL_VIRTUAL_POINTER"]), str(width * outputs), str(height)],
                                          log="pointer.log", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                if self.pointer.stdout.readline().strip() != b"ready":
                    raise RuntimeError("the virtual pointer did not start")
                Session.wait_for(lambda: self.seat_has("pointer"), 10, "no virtual pointer")
        except Exception:
            print(self.logs())
            self.close()
            raise

    @staticmethod
    def _read(path):
        try:
            with open(path) as f:
                return f.read().strip()
        except OSError:
            return ""

    def warm_up(self):
        """Waits until the screenshot backend answers: its first request after
        start may stall for half a minute."""
        started = time.monotonic()
        out = self.run(["gdbus", "call", "--session", "--timeout", "90", "-d", "org.freedesktop.impl.portal.desktop.wlr",
                        "-o", "/org/freedesktop/portal/desktop", "-m", "org.freedesktop.impl.portal.Screenshot.Screenshot",
                        # A new request path each time: the backend keeps the old ones.
                        "/org/freedesktop/portal/desktop/request/1_0/warmup%d" % next(self._requests), "", "",
                        "{'interactive': <false>}"],
                       timeout=100)
        if out.returncode != 0:
            raise RuntimeError("the screenshot backend did not answer: %s" % out.stderr.decode(errors="replace"))
        # The backend's file: not needed, and in the way of the program's own.
        for word in out.stdout.decode().replace("'", " ").split():
            if word.startswith("file://"):
                try:
                    os.remove(word[len("file://"):])
                except OSError:
                    pass
        self.warm_up_seconds = time.monotonic() - started

    def seat_has(self, kind):
        out = self.swaymsg("-t", "get_seats")
        return ('"type": "%s"' % kind) in out

    def swaymsg(self, *args):
        return self.run(["swaymsg", *args]).stdout.decode(errors="replace")

    def screenshot(self, box=None):
        """The screen, or the rectangle (x, y, w, h) of it."""
        region = ["-g", "%d,%d %dx%d" % box] if box else []
        return parse_ppm(self.run(["grim", *region, "-t", "ppm", "-"], check=True).stdout)

    def move(self, x, y):
        self.pointer.stdin.write(b"move %d %d\n" % (x, y))
        self.pointer.stdin.flush()
        if self.pointer.stdout.readline().strip() != b"ok":
            raise RuntimeError("the virtual pointer is gone")

    def click(self, x, y, button=272):
        self.move(x, y)
        self.pointer.stdin.write(b"click %d\n" % button)
        self.pointer.stdin.flush()
        self.pointer.stdout.readline()

    def key(self, name):
        self.run(["wtype", "-k", name], check=True)

    def type(self, text):
        self.run(["wtype", text], check=True)


class Weston(Desktop):
    """weston on its X11 back end inside a private Xvfb: a real seat, and no
    screenshot interface behind the portal."""

    def __init__(self, width=1024, height=768):
        super().__init__()
        self.xvfb, self.x_display = start_xvfb(width, height, ["-ac"])
        self.procs.append(self.xvfb)
        self.env.update(XDG_CURRENT_DESKTOP="weston", XDG_SESSION_TYPE="wayland")
        try:
            self.start_bus()
            env = dict(self.env, DISPLAY=self.x_display)
            self.spawn(["weston", "--backend=x11-backend.so", "--width=%d" % width, "--height=%d" % height,
                        "--socket=wayland-jostl", "--idle-time=0"], env=env, log="weston.log")
            Session.wait_for(lambda: os.path.exists(os.path.join(self.runtime, "wayland-jostl")), 20,
                             "weston did not start")
            self.env["WAYLAND_DISPLAY"] = "wayland-jostl"
            self.start_portal(["/usr/libexec/xdg-desktop-portal-gtk"])
        except Exception:
            print(self.logs())
            self.close()
            raise

    def x(self, *args, **kw):
        return subprocess.run(args, env=dict(os.environ, DISPLAY=self.x_display), capture_output=True, **kw)

    def screenshot(self):
        return parse_ppm(self.x("import", "-window", "root", "-depth", "8", "ppm:-", check=True).stdout)

    def key(self, name):
        self.x("xdotool", "key", name, check=True)
