#!/usr/bin/env python3
"""JOSTL.exe: its size, its import table, and the time from process start to
the frozen screen under Wine (a warm Wine server, the prefix made once),
against the floor (the least a frozen screen needs, bench/FloorWin32.cpp) and
the smallest Win32 window, started in turn under the same server.

Cross-builds build/windows/JOSTL.exe, bench/FloorWin32.cpp and
bench/MinimalWindowWin32.cpp, makes a Wine prefix for the run (see
scripts/with-wine.sh) and, for each screen size, starts the programs in turn
and watches the screen through Xlib until the joke's buttons stand on the
picture, the floor's button does, or the window's face is on the screen.

    bash scripts/with-wine.sh python3 bench/windows_startup.py [--runs 7]
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import start_xvfb  # noqa: E402

SIZES = [(1920, 1080), (3840, 2160)]
JOKE = "[Application]\r\nTitle=Intelligence Test\r\nLine1=Question 1.\r\n[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\n"

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
ZPIXMAP, ALL_PLANES = 2, 0xFFFFFFFF


def build():
    build_dir = os.path.join(ROOT, "build", "windows")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ROOT, "cmake", "mingw-w64.cmake"),
                    "-DCMAKE_BUILD_TYPE=Release", "-DJOSTL_BENCH=ON"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "JOSTL", "floor_win32", "minimal_window_win32"],
                   check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(build_dir, name + ".exe") for name in ("JOSTL", "floor_win32", "minimal_window_win32")]


def region_pixels(display, root, x, y, w, h):
    image = xlib.XGetImage(display, root, x, y, w, h, ALL_PLANES, ZPIXMAP)
    if not image:
        return []
    try:
        return [xlib.XGetPixel(image, i, j) for j in range(h) for i in range(w)]
    finally:
        xlib.XDestroyImage(image)


def joke_is_up(display, root, width, height):
    # The Quit button drawn, and beside it the picture of the dialog's empty face.
    left, top = (width - 453) // 2, (height - 188) // 2
    button = region_pixels(display, root, left + 368, top + 148, 75, 25)
    face = region_pixels(display, root, left + 300, top + 150, 50, 20)
    return button and face and len(set(button)) > 1 and len(set(face)) == 1


def floor_is_up(display, root, width, height):
    # The floor's one button drawn at the first joke button's home, beside the dialog's empty face.
    left, top = (width - 453) // 2, (height - 188) // 2
    button = region_pixels(display, root, left + 10, top + 148, 75, 25)
    face = region_pixels(display, root, left + 300, top + 150, 50, 20)
    return button and face and len(set(button)) > 1 and len(set(face)) == 1


def window_is_up(display, root, width, height):
    # MinimalWindowWin32's face colour around the middle of the screen.
    return set(region_pixels(display, root, width // 2 - 10, height // 2 - 5, 20, 10)) == {0x123456}


def measure(programs, width, height, runs, pause):
    """programs: [(exe, is_up)], started in turn; a list of times in ms for each."""
    xvfb, name = start_xvfb(width, height)
    tmp = tempfile.mkdtemp(prefix="jostl-bench-wine-")
    env = dict(os.environ, DISPLAY=name, WINEDEBUG="-all")
    try:
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        targets = []
        for exe, is_up in programs:
            target = os.path.join(tmp, os.path.basename(exe))
            shutil.copy(exe, target)
            targets.append((target, is_up))
        with open(os.path.join(tmp, "JOSTL.ini"), "w", newline="") as f:
            f.write(JOKE)
        display = xlib.XOpenDisplay(name.encode())
        root = xlib.XDefaultRootWindow(display)
        times = [[] for _ in programs]
        for run in range(runs + 1):  # the first run starts Wine's desktop: not counted
            for i, (target, is_up) in enumerate(targets):
                time.sleep(pause)
                with open(os.path.join(tmp, "log"), "ab") as log:
                    start = time.monotonic()
                    proc = subprocess.Popen(["wine", target], env=env, cwd=tmp, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
                while not is_up(display, root, width, height):
                    if time.monotonic() - start > 60:
                        raise RuntimeError("%s did not come up" % os.path.basename(target))
                    time.sleep(0.002)
                elapsed = (time.monotonic() - start) * 1000
                if run:
                    times[i].append(elapsed)
                proc.kill()
                proc.wait()
                while is_up(display, root, width, height):
                    time.sleep(0.01)
        xlib.XCloseDisplay(display)
        return times
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--pause", type=float, default=0.5)
    args = parser.parse_args()
    if "WINEPREFIX" not in os.environ:
        os.execvp("bash", ["bash", os.path.join(ROOT, "scripts", "with-wine.sh"), sys.executable, *sys.argv])
    exe, floor, minimal = build()
    imports = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True).stdout
    dlls = sorted({d.lower() for d in re.findall(r"DLL Name: (\S+)", imports)})
    print("JOSTL.exe: %.0f KiB (target at most 1024), imports %s" % (os.path.getsize(exe) / 1024, " ".join(dlls)))
    print("start to frozen screen under Wine (Managed = Decorated = N, no window manager), JOSTL.exe against the")
    print("floor (FloorWin32.cpp) and the smallest Win32 window, started in turn under one warm server;")
    print("medians of %d, load %s:" % (args.runs, open("/proc/loadavg").read().split()[0]))
    print("  %-11s %10s %9s %10s %7s %6s %8s" % ("screen", "JOSTL ms", "floor ms", "window ms", "/floor", "target",
                                               "/window"))
    for width, height in SIZES:
        joke, base, window = measure([(exe, joke_is_up), (floor, floor_is_up), (minimal, window_is_up)], width,
                                     height, args.runs, args.pause)
        jt, ft, wt = statistics.median(joke), statistics.median(base), statistics.median(window)
        print("  %-11s %10.1f %9.1f %10.1f %7.2f %6.2f %8.2f  (JOSTL min %.1f, max %.1f)" %
              ("%dx%d" % (width, height), jt, ft, wt, jt / ft, 1.5, jt / wt, min(joke), max(joke)))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
