"""The X11 desktops Debian users run, each started headless in a Session's
X server: its window manager (and compositor), a session bus, and the
notification daemon it comes with.

    python3 tests/e2e/desktops.py matrix [starts]   prints what the photograph holds on each
"""
import ctypes
import os
import shutil
import subprocess
import sys
import time

from harness import Session

# name: the window manager's command lines (started in order), whether it
# composites, the notification daemon, and the packages that bring it.
XFCE_NOTIFYD = "/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd"
I3_CONFIG = "# i3 config file (v4)\nfont pango:DejaVu Sans 8\nfocus_follows_mouse no\n"
DESKTOPS = {
    "xfwm4": dict(run=[["xfwm4", "--compositor=on", "--sm-client-disable"]], composited=True,
                  notifier=[XFCE_NOTIFYD], packages=["xfwm4", "xfce4-notifyd"]),
    "marco": dict(run=[["marco", "--composite", "--sm-disable"]], composited=True,
                  packages=["marco", "mate-settings-daemon-common"]),
    "mutter": dict(run=[["mutter", "--x11", "--sm-disable"]], composited=True, packages=["mutter"]),
    "kwin": dict(run=[["kwin_x11"]], composited=True, packages=["kwin-x11"],
                 env={"KWIN_COMPOSE": "O2", "KWIN_OPENGL_INTERFACE": "glx"}),
    "picom": dict(run=[["openbox", "--sm-disable"], ["picom", "--fading", "--backend", "xrender"]],
                  composited=True, packages=["openbox", "picom"]),
    "i3": dict(run=[["i3", "-c", "{i3_config}"]], composited=False, packages=["i3-wm"], minimises=False),
    "fluxbox": dict(run=[["fluxbox", "-no-slit", "-no-toolbar"]], composited=False, packages=["fluxbox"]),
    "icewm": dict(run=[["icewm", "--replace"]], composited=False, packages=["icewm"]),
    # dunst shows bubbles over full-screen windows unless told otherwise
    # (its rule `fullscreen = show`); here as a user who asks it to hold them
    # while the active window is full screen, which the backdrop must be.
    "metacity": dict(run=[["metacity", "--sm-disable"]], composited=False, packages=["metacity"],
                     dunstrc="[fullscreen_delay_everything]\n    fullscreen = delay\n"),
}
for name, d in DESKTOPS.items():
    d.setdefault("notifier", ["dunst"])
    d.setdefault("minimises", True)  # i3 has no iconic state
    # Where the bubble, covered, is not raised again by its daemon.
    d.setdefault("bubble_below", name in ("xfwm4", "marco", "picom") or "dunstrc" in d)
    d["packages"] = d["packages"] + ([] if d["notifier"] == [XFCE_NOTIFYD] else ["dunst"]) + ["libnotify-bin"]


def missing(name):
    """The packages of a desktop that are not installed; empty when it can run."""
    return [p for p in DESKTOPS[name]["packages"] if not installed(p)]


def installed(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True).stdout
    return "install ok installed" in out


class X:
    """Questions to the X server that no command-line tool answers."""

    def __init__(self, display):
        self.lib = ctypes.CDLL("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)

    def selection_owned(self, name):
        atom = self.lib.XInternAtom(self.dpy, name.encode(), 0)
        return self.lib.XGetSelectionOwner(self.dpy, atom) != 0

    def close(self):
        self.lib.XCloseDisplay(self.dpy)


def set_wallpaper(s, image):
    """Makes an RGB Image the desktop's wallpaper as wallpaper setters do: the
    root window's background, named in _XROOTPMAP_ID for compositors, which
    otherwise leave the screen unrepainted where no window is."""
    c = ctypes
    lib = c.CDLL("libX11.so.6")
    lib.XOpenDisplay.restype = c.c_void_p
    lib.XOpenDisplay.argtypes = [c.c_char_p]
    for f in ("XDefaultRootWindow", "XCreatePixmap", "XInternAtom"):
        getattr(lib, f).restype = c.c_ulong
    lib.XDefaultRootWindow.argtypes = [c.c_void_p]
    lib.XDefaultVisual.restype = lib.XDefaultGC.restype = lib.XCreateImage.restype = c.c_void_p
    lib.XDefaultVisual.argtypes = lib.XDefaultGC.argtypes = lib.XDefaultDepth.argtypes = [c.c_void_p, c.c_int]
    lib.XCreatePixmap.argtypes = [c.c_void_p, c.c_ulong, c.c_uint, c.c_uint, c.c_uint]
    lib.XCreateImage.argtypes = [c.c_void_p, c.c_void_p, c.c_uint, c.c_int, c.c_int, c.c_char_p, c.c_uint, c.c_uint,
                                 c.c_int, c.c_int]
    lib.XPutImage.argtypes = [c.c_void_p, c.c_ulong, c.c_void_p, c.c_void_p, c.c_int, c.c_int, c.c_int, c.c_int,
                              c.c_uint, c.c_uint]
    lib.XInternAtom.argtypes = [c.c_void_p, c.c_char_p, c.c_int]
    lib.XChangeProperty.argtypes = [c.c_void_p, c.c_ulong, c.c_ulong, c.c_ulong, c.c_int, c.c_int, c.c_void_p, c.c_int]
    lib.XSetWindowBackgroundPixmap.argtypes = [c.c_void_p, c.c_ulong, c.c_ulong]
    lib.XClearWindow.argtypes = [c.c_void_p, c.c_ulong]
    lib.XSetCloseDownMode.argtypes = [c.c_void_p, c.c_int]
    lib.XCloseDisplay.argtypes = [c.c_void_p]
    dpy = lib.XOpenDisplay(s.display.encode())
    root = lib.XDefaultRootWindow(dpy)
    depth = lib.XDefaultDepth(dpy, 0)
    rgb = image.data
    bgrx = bytearray(len(rgb) // 3 * 4)
    bgrx[0::4], bgrx[1::4], bgrx[2::4] = rgb[2::3], rgb[1::3], rgb[0::3]
    data = c.create_string_buffer(bytes(bgrx))
    pixmap = lib.XCreatePixmap(dpy, root, image.width, image.height, depth)
    ximage = lib.XCreateImage(dpy, lib.XDefaultVisual(dpy, 0), depth, 2, 0, data, image.width, image.height, 32, 0)
    lib.XPutImage(dpy, pixmap, lib.XDefaultGC(dpy, 0), ximage, 0, 0, 0, 0, image.width, image.height)
    id_ = c.c_ulong(pixmap)
    for name in (b"_XROOTPMAP_ID", b"ESETROOT_PMAP_ID"):
        lib.XChangeProperty(dpy, root, lib.XInternAtom(dpy, name, 0), 20, 32, 0, c.byref(id_), 1)  # XA_PIXMAP
    lib.XSetWindowBackgroundPixmap(dpy, root, pixmap)
    lib.XClearWindow(dpy, root)
    lib.XSetCloseDownMode(dpy, 1)  # RetainPermanent: the pixmap outlives this connection
    lib.XCloseDisplay(dpy)  # the image's data stays Python's: closed before it is freed


def start_bus(s):
    """A session bus of the Session's own, for the desktops that want one."""
    r, w = os.pipe()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % w],
                           pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    s.procs.append(bus)
    address = b""
    while not address.endswith(b"\n"):
        chunk = os.read(r, 256)
        if not chunk:
            raise RuntimeError("dbus-daemon did not start")
        address += chunk
    os.close(r)
    s.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode().strip()


def start_desktop(s, name):
    """Starts the desktop `name` in Session s and waits until it manages windows
    (and composites, where it does) and its notification daemon owns the bus name."""
    d = DESKTOPS[name]
    start_bus(s)
    s.env.update(d.get("env", {}))
    s.env.update(XDG_CURRENT_DESKTOP=name, LIBGL_ALWAYS_SOFTWARE="1", NO_AT_BRIDGE="1")
    i3_config = os.path.join(s.tmp, "i3.config")
    with open(i3_config, "w") as f:
        f.write(I3_CONFIG)
    log = open(os.path.join(s.tmp, "desktop.log"), "ab")
    for i, command in enumerate(d["run"]):
        argv = [a.format(i3_config=i3_config) for a in command]
        s.procs.append(subprocess.Popen(argv, env=s.env, stdout=log, stderr=log))
        if i == 0:
            s.wait_for(s._has_wm, 20, name + " did not start")
    x = X(s.display)
    try:
        if d["composited"]:
            s.wait_for(lambda: x.selection_owned("_NET_WM_CM_S0"), 20, name + " does not composite")
    finally:
        x.close()
    if "dunstrc" in d:
        os.makedirs(os.path.join(s.config_home, "dunst"), exist_ok=True)
        with open(os.path.join(s.config_home, "dunst", "dunstrc"), "w") as f:
            f.write(d["dunstrc"])
    s.procs.append(subprocess.Popen(d["notifier"], env=s.env, stdout=log, stderr=log))
    s.wait_for(lambda: notifier_ready(s), 20, "no notification daemon on the bus")
    time.sleep(0.5)  # a desktop that has just started settles its own windows


def notifier_ready(s):
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                          "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
                         env=s.env, capture_output=True, text=True).stdout
    return "boolean true" in out


def notify(s, text="Meeting in 5 minutes", milliseconds=2500):
    subprocess.run(["notify-send", "-t", str(milliseconds), text], env=s.env, check=True)


def desktop_session(name, width=1920, height=1080, **kw):
    s = Session(width, height, **kw)
    try:
        start_desktop(s, name)
    except BaseException:
        s.close()
        raise
    return s


if __name__ == "__main__" and sys.argv[1:2] == ["matrix"]:
    import test_desktops
    test_desktops.print_matrix(int(sys.argv[2]) if len(sys.argv) > 2 else 5, sys.argv[3:])
