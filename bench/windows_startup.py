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
    subprocess.run(["cmake", "--build", build_dir, "--target", "JOSTL", "jostl_timed", "floor_win32",
                    "minimal_window_win32"], check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(build_dir, name + ".exe") for name in ("JOSTL", "jostl_timed", "floor_win32",
                                                                  "minimal_window_win32")]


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


def cpu_ms(pids):
    """{pid: CPU ms so far of all its threads} of these processes."""
    times = {}
    for pid in pids:
        try:
            total = 0
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            times[pid] = total / 1e6
        except OSError:
            pass  # gone meanwhile
    return times


def wine_pids(prefix):
    """The processes of this Wine prefix: its server, its desktop, its services, the program."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() + b"\0" in f.read():
                    pids.append(int(entry))
        except OSError:
            pass
    return pids


def read_marks(path, start_ns):
    """{step: (ms after the start, the process's CPU ms)} from a run's log
    (ReadyProbeWin32.cpp's lines)."""
    steps = {}
    with open(path, "rb") as log:
        for line in log:
            words = line.split()
            if len(words) == 4 and words[0] == b"mark":
                steps[words[1].decode()] = ((int(words[2]) - start_ns) / 1e6, int(words[3]) / 1e6)
    return steps


def measure(programs, width, height, runs, pause):
    """programs: [(exe, name to run it by, is_up)], started in turn; for each
    a list of (ms to the frozen screen, {step: (ms, CPU ms)}, CPU ms of the
    whole start: the program's, Wine's own processes' and the X server's)."""
    xvfb, name = start_xvfb(width, height)
    tmp = tempfile.mkdtemp(prefix="jostl-bench-wine-")
    env = dict(os.environ, DISPLAY=name, WINEDEBUG="-all")
    try:
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        targets = []
        for exe, run_as, is_up in programs:
            target = os.path.join(tmp, run_as)
            shutil.copy(exe, target)
            targets.append((target, is_up))
        with open(os.path.join(tmp, "JOSTL.ini"), "w", newline="") as f:
            f.write(JOKE)
        display = xlib.XOpenDisplay(name.encode())
        root = xlib.XDefaultRootWindow(display)
        results = [[] for _ in programs]
        for run in range(runs + 1):  # the first run starts Wine's desktop: not counted
            for i, (target, is_up) in enumerate(targets):
                time.sleep(pause)
                log_path = os.path.join(tmp, "log-%d-%d" % (i, run))
                others = wine_pids(os.environ["WINEPREFIX"]) + [xvfb.pid]
                cpu_before = cpu_ms(others)
                with open(log_path, "wb") as log:
                    # The probe's marks are in Unix time: Wine's own clocks are not Python's.
                    start_ns = time.time_ns()
                    start = time.monotonic()
                    proc = subprocess.Popen(["wine", target], env=env, cwd=tmp, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.DEVNULL)
                while not is_up(display, root, width, height):
                    if time.monotonic() - start > 60:
                        raise RuntimeError("%s did not come up" % os.path.basename(target))
                    time.sleep(0.002)
                elapsed = (time.monotonic() - start) * 1000
                after = cpu_ms(set(others + wine_pids(os.environ["WINEPREFIX"])))
                work = sum(t - cpu_before.get(pid, 0.0) for pid, t in after.items())
                proc.kill()
                proc.wait()
                if run:
                    results[i].append((elapsed, read_marks(log_path, start_ns), work))
                while is_up(display, root, width, height):
                    time.sleep(0.01)
        xlib.XCloseDisplay(display)
        return results
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


# The start's steps as the programs mark them, in their order, and what the
# breakdown calls the step that ends at each; "ready" is the screen's.
STEPS = [("main", "Wine's start, the process loaded"), ("settings", "common controls, settings"),
         ("dialog_made", "dialog window made"), ("editor_made", "editor made (configuration only)"),
         ("backdrop_made", "dialog's handler, dialog shown; backdrop made"),
         ("title_made", "title dialog made (configuration only)"), ("dialog", "dialog painted (its message)"),
         ("photograph", "photograph (BitBlt), backdrop placed"), ("lines", "lines set up"),
         ("backdrop", "backdrop shown, its first paint"), ("ready", "buttons on the screen (seen)")]


def breakdown(runs):
    """Per step, medians of its length on the clock, of the process's CPU time
    in it, and of the clock at its end (ms)."""
    rows = {}
    for name, what in STEPS:
        wall, cpu, at = [], [], []
        for elapsed, steps, _ in runs:
            steps = dict(steps, ready=(elapsed, None))
            if name not in steps:
                continue
            # From the step that passed last before it, whatever their order here.
            before = max((steps[n] for n, _ in STEPS if n in steps and steps[n][0] < steps[name][0]),
                         default=None)
            wall.append(steps[name][0] - (before[0] if before else 0.0))
            if steps[name][1] is not None and before:
                cpu.append(steps[name][1] - before[1])
            at.append(steps[name][0])
        if wall:
            rows[what] = (statistics.median(wall), statistics.median(cpu) if cpu else None, statistics.median(at))
    return rows


def print_breakdown(label, joke, floor):
    """The steps of both side by side: a step the floor lacks is in its next
    step's figure; gap: how far the joke is behind the floor at a step's end."""
    tables = [breakdown(joke), breakdown(floor)]
    fmt = "  %-44s %8s %7s  %8s %7s  %7s"
    print(fmt % (label, "JOSTL", "CPU", "floor", "CPU", "gap"))
    for _, what in STEPS:
        cells = []
        for rows in tables:
            wall, cpu, _ = rows.get(what, (None, None, None))
            cells += ["" if wall is None else "%.1f" % wall, "" if cpu is None else "%.1f" % cpu]
        joke_at, floor_at = tables[0].get(what, (0, 0, None))[2], tables[1].get(what, (0, 0, None))[2]
        gap = "" if joke_at is None or floor_at is None else "%+.1f" % (joke_at - floor_at)
        if any(cells):
            print(fmt % (what, *cells, gap))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--pause", type=float, default=0.5)
    args = parser.parse_args()
    if "WINEPREFIX" not in os.environ:
        os.execvp("bash", ["bash", os.path.join(ROOT, "scripts", "with-wine.sh"), sys.executable, *sys.argv])
    exe, timed, floor, minimal = build()
    imports = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True).stdout
    dlls = sorted({d.lower() for d in re.findall(r"DLL Name: (\S+)", imports)})
    print("JOSTL.exe: %.0f KiB (target at most 1024), imports %s" % (os.path.getsize(exe) / 1024, " ".join(dlls)))
    print("start to frozen screen under Wine (Managed = Decorated = N, no window manager), JOSTL.exe against the")
    print("floor (FloorWin32.cpp) and the smallest Win32 window, started in turn under one warm server;")
    print("medians of %d, load %s:" % (args.runs, open("/proc/loadavg").read().split()[0]))
    print("  CPU: the CPU time of the whole start, the program's, Wine's own processes' and the X server's")
    print("  %-11s %10s %9s %10s %7s %6s %8s   %8s %8s %8s %7s" % (
        "screen", "JOSTL ms", "floor ms", "window ms", "/floor", "target", "/window", "JOSTL CPU", "floor CPU",
        "win CPU", "/floor"))
    breakdowns = []
    for width, height in SIZES:
        # The joke with its probe, named JOSTL.exe so that it reads JOSTL.ini.
        joke, base, window = measure([(timed, "JOSTL.exe", joke_is_up), (floor, "floor.exe", floor_is_up),
                                      (minimal, "window.exe", window_is_up)], width, height, args.runs, args.pause)
        jt, ft, wt = (statistics.median(t for t, _, _ in runs) for runs in (joke, base, window))
        jc, fc, wc = (statistics.median(c for _, _, c in runs) for runs in (joke, base, window))
        print("  %-11s %10.1f %9.1f %10.1f %7.2f %6.2f %8.2f   %8.1f %8.1f %8.1f %7.2f" %
              ("%dx%d" % (width, height), jt, ft, wt, jt / ft, 1.5, jt / wt, jc, fc, wc, jc / fc))
        sys.stdout.flush()
        breakdowns.append(("%dx%d" % (width, height), joke, base))
    print("  where the time goes: medians in ms of each step, on the clock and in the process's CPU time")
    for label, joke, base in breakdowns:
        print_breakdown(label, joke, base)


if __name__ == "__main__":
    main()
