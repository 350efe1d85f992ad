#!/usr/bin/env python3
"""Start-up time and memory of the joke against the floor (the least work a
frozen screen needs, bench/FloorX11.cpp) and a bare Qt window, on Xvfb; then the joke's start in a headless Wayland session (sway), natively and
through Xwayland, with a burst of screenshots during one start that must show
only the desktop before and the finished joke after.

Builds a release into build/bench (unless --build-dir names another), then for
each screen size runs both programs alternately and prints medians of the time
from process start to the painted picture, their ratio, the peak resident
memory of both, and the joke's CPU use while it waits for input.

    python3 bench/startup.py [--runs 7] [--pause 0.5] [--window-manager openbox]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import start_xvfb  # noqa: E402  (the tests' way of starting a private X server)
import wayland_session  # noqa: E402  (and of starting a Wayland desktop)
import photograph_ways  # noqa: E402
SIZES = [(1920, 1080), (3840, 2160)]
PARTS = ("x11", "windows", "wayland", "save")
SAMPLE = """[Application]
Title=Intelligence Test
Line1=Question 1.
Line2=
Line3=Can you operate a WINDOWS mouse?
Line4=
Line5=    Choose your answer carefully
Line6=
Line7=
[Buttons]
Exit=NO
First=Yes!
Second=Unsure
Third=Duh!
[Font]
Style1=Bold Italic
Size1=10
"""


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DJOSTL_TESTS=OFF", "-DJOSTL_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
    names = ("jostl_timed", "floor_x11", "floor_wayland", "minimal_window")
    subprocess.run(["cmake", "--build", build_dir, "--target", *names, "photograph_ways", "--", "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    return [os.path.join(build_dir, name) for name in names]


class Xvfb:
    def __init__(self, width, height, window_manager=None):
        self.proc, self.display = start_xvfb(width, height)
        self.wm = None
        if window_manager:  # openbox: the desktop without a compositor the joke must not slow down
            env = dict(os.environ, DISPLAY=self.display)
            self.wm = subprocess.Popen([window_manager, "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            while "window id" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                                    capture_output=True, text=True).stdout:
                time.sleep(0.05)

    def close(self):
        for p in (self.wm, self.proc):
            if p:
                p.kill()
                p.wait()


# The start's milestones as the probes name them, in their order, and what
# the breakdown calls the step that ends at each. The floor (FloorX11.cpp)
# marks the ones it shares with the joke.
STEPS = [("main", "process start, libraries linked"), ("app", "application object"), ("fonts", "fonts"),
         ("settings", "settings"), ("photographed", "photograph before any window (Wayland)"),
         ("dialog_made", "the dialog's and backdrop's objects made"),
         ("editor_made", "the editor made (configuration only)"),
         ("backdrop_made", "dialog's creation handler, dialog shown"),
         ("title_made", "title dialog's handler (configuration only)"),
         ("dialog", "backdrop's handler, dialog mapped and painted"),
         ("photograph", "photograph, other monitors, backdrop placed"), ("lines", "lines set up (the first text)"),
         ("backdrop", "backdrop shown, its first paint"),
         ("buttons", "buttons painted"), ("ready", "flushed (a round trip)")]
SERVER = "X server's CPU during the start"
last_steps = {}  # exe -> list of {step: (ms after the fork, CPU ms)} of its runs


def server_cpu_ns(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])


def run_once(exe, env, keep=False, server=None):
    """Returns (milliseconds to ready, peak RSS KiB) and, with keep, the running
    process; the milestones (and the CPU time of the X server `server`) go to
    last_steps."""
    server_before = server_cpu_ns(server) if server else 0
    start = time.monotonic_ns()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = proc.stdout.readline().split()
    if not line or line[0] != b"ready":
        proc.kill()
        proc.wait()
        raise RuntimeError("%s did not report ready" % exe)
    result = ((int(line[1]) - start) / 1e6, int(line[2]))
    steps = {}
    for field in line[3:]:
        name, _, times = field.decode().partition("=")
        wall, _, cpu = times.partition(",")
        steps[name] = ((int(wall) - start) / 1e6, int(cpu) / 1e6)
    if server:
        # Read once the server has had a moment to finish what the last
        # request started (a copy it was not waited for).
        time.sleep(0.05)
        steps[SERVER] = (server_cpu_ns(server) - server_before) / 1e6
    last_steps.setdefault(exe, []).append(steps)
    if keep:
        return result, proc
    proc.kill()
    proc.wait()
    return result


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def measure(programs, width, height, runs, pause, window_manager=None):
    """programs: the joke first. Each started in turn, `runs` times, in one X
    server (with that window manager); returns {exe: [(ms, peak KiB)]} and the
    joke's CPU ticks in 3 s of waiting for input."""
    xvfb = Xvfb(width, height, window_manager)
    tmp = tempfile.mkdtemp(prefix="jostl-bench-")
    joke = programs[0]
    try:
        os.makedirs(os.path.join(tmp, "jostl"))
        with open(os.path.join(tmp, "jostl", "jostl_timed.ini"), "w") as f:
            f.write(SAMPLE)
        env = dict(os.environ, DISPLAY=xvfb.display, XDG_CONFIG_HOME=tmp, HOME=tmp, QT_QPA_PLATFORM="xcb")
        env.pop("QT_SCALE_FACTOR", None)
        results = {exe: [] for exe in programs}
        for exe in programs:  # warm the caches once
            run_once(exe, env)
        for exe in programs:
            last_steps.pop(exe, None)
        for _ in range(runs):
            for exe in programs:
                time.sleep(pause)  # back-to-back launches run slower
                results[exe].append(run_once(exe, env, server=xvfb.proc.pid))
        time.sleep(pause)
        (_, _), proc = run_once(joke, env, keep=True)
        time.sleep(0.5)
        before = cpu_ticks(proc.pid)
        time.sleep(3)
        idle_ticks = cpu_ticks(proc.pid) - before
        proc.kill()
        proc.wait()
        last_steps[joke].pop()  # the idle run's
        return results, idle_ticks
    finally:
        xvfb.close()
        shutil.rmtree(tmp, ignore_errors=True)


def breakdown(runs):
    """Per step, the medians over the runs of its length on the clock, of
    the process's CPU time in it and of the clock's reading at its end (ms); a
    run that did not reach a step is left out of that step's figures."""
    rows = {}
    for name, what in STEPS:
        wall, cpu, at = [], [], []
        for steps in runs:
            if name not in steps:
                continue
            # From the step that passed last before it: a program may pass
            # two of them in the other order (the floor's button may paint
            # before its surface).
            before = max((steps[n] for n, _ in STEPS if n in steps and steps[n][0] < steps[name][0]),
                         default=(0.0, 0.0))
            wall.append(steps[name][0] - before[0])
            cpu.append(steps[name][1] - before[1])
            at.append(steps[name][0])
        if wall:
            rows[what] = (statistics.median(wall), statistics.median(cpu), statistics.median(at))
    server = [steps[SERVER] for steps in runs if SERVER in steps]
    if server:
        rows[SERVER] = (statistics.median(server), None, None)
    return rows


def print_breakdowns(sizes):
    """sizes: [(label, joke's runs, floor's runs, window's runs)]. Steps the
    floor lacks are in its next step's figure; the gap column is the joke's
    lead over the floor at the end of each step both reach."""
    print("\nwhere the time goes: medians in ms of each step, on the clock and in the program's CPU time;")
    print("gap: how far the joke is behind the floor at the step's end (its growth is what the steps between cost)")
    fmt = "%-44s %8s %7s  %8s %7s  %8s %7s  %7s"
    for label, *runs in sizes:
        tables = [breakdown(r) for r in runs]
        print(fmt % (label, "joke", "CPU", "floor", "CPU", "window", "CPU", "gap"))
        for what in [w for _, w in STEPS] + [SERVER]:
            cells = []
            for rows in tables:
                wall, cpu, _ = rows.get(what, (None, None, None))
                cells += ["" if wall is None else "%.1f" % wall, "" if cpu is None else "%.1f" % cpu]
            joke_at, floor_at = tables[0].get(what, (0, 0, None))[2], tables[1].get(what, (0, 0, None))[2]
            gap = "" if joke_at is None or floor_at is None else "%+.1f" % (joke_at - floor_at)
            if any(cells):
                print(fmt % (what, *cells, gap))


def start_ready(exe, env):
    """ms from the start of a program with the ready probe to its report."""
    t0 = time.monotonic_ns()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            preexec_fn=wayland_session.as_user())
    line = proc.stdout.readline().split()
    proc.kill()
    proc.wait()
    if not line or line[0] != b"ready":
        raise RuntimeError("%s did not report ready" % exe)
    return (int(line[1]) - t0) / 1e6


def measure_wayland(joke, floor, minimal, platform, runs, pause, outputs=1):
    """(ms to ready, peak RSS KiB) of each run of the joke, the floor and the
    minimal window in a sway session of `outputs` outputs side by side, the
    joke's and the floor's steps, and the frames of one start of the joke that
    were neither the desktop before nor the finished joke."""
    desktop = wayland_session.Sway(1920, 1080, pointer=False, outputs=outputs)
    try:
        profile_dir = os.path.join(desktop.home, ".config", "jostl")
        os.makedirs(profile_dir)
        with open(os.path.join(profile_dir, "jostl_timed.ini"), "w") as f:
            f.write(SAMPLE)
        if os.getuid() == 0:
            for path in (os.path.dirname(profile_dir), profile_dir, os.path.join(profile_dir, "jostl_timed.ini")):
                os.chown(path, wayland_session.NOBODY, wayland_session.NOBODY)
        env = dict(desktop.env, QT_QPA_PLATFORM=platform)
        joke, floor, minimal = desktop.runnable(joke), desktop.runnable(floor), desktop.runnable(minimal)
        if platform == "wayland":
            env.pop("DISPLAY", None)

        steps = {joke: [], floor: []}

        def start(exe=joke):
            t0 = time.monotonic_ns()
            proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    preexec_fn=wayland_session.as_user())
            line = proc.stdout.readline().split()
            if not line or line[0] != b"ready":
                proc.kill()
                proc.wait()
                raise RuntimeError("%s did not report ready under %s" % (os.path.basename(exe), platform))
            marks = {}
            for field in line[3:]:
                name, _, times = field.decode().partition("=")
                wall, _, cpu = times.partition(",")
                marks[name] = ((int(wall) - t0) / 1e6, int(cpu) / 1e6)
            if exe in steps:
                steps[exe].append(marks)
            return proc, ((int(line[1]) - t0) / 1e6, int(line[2]))

        results = {joke: [], floor: [], minimal: []}
        for _ in range(runs + 1):  # the first warms the caches
            for exe in (joke, floor, minimal):
                time.sleep(pause)
                proc, result = start(exe)
                results[exe].append(result)
                proc.kill()
                proc.wait()

        # One start watched: every screenshot is the desktop or the finished joke.
        time.sleep(pause)
        desktop_shot = desktop.screenshot().data
        frames, stop = [], []

        def burst():
            while not stop:
                frames.append(desktop.screenshot().data)
        watcher = threading.Thread(target=burst)
        watcher.start()
        time.sleep(0.3)
        proc, _ = start()
        time.sleep(1.0)
        stop.append(True)
        watcher.join()
        final = desktop.screenshot().data
        proc.kill()
        proc.wait()
        odd = sum(1 for f in frames if f != desktop_shot and f != final)
        # The backend's own part: one photograph asked of it directly.
        backend = []
        for _ in range(runs):
            time.sleep(pause)
            desktop.warm_up()
            backend.append(desktop.warm_up_seconds * 1000)
        return ([results[exe][1:] for exe in (joke, floor, minimal)], [steps[joke][1:], steps[floor][1:]],
                len(frames), odd, statistics.median(backend))
    finally:
        desktop.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--pause", type=float, default=0.5)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--window-manager", choices=("openbox",),
                        help="the X11 part under this window manager (none by default)")
    parser.add_argument("--only", choices=PARTS, action="append",
                        help="just this part (may be repeated); all of them by default")
    args = parser.parse_args()
    parts = args.only or PARTS
    joke, floor, floor_wayland, minimal = build(args.build_dir)
    if "x11" in parts:
        x11(joke, floor, minimal, args)
    # The Windows program beside it, where MinGW and Wine are installed.
    if "windows" in parts and shutil.which("x86_64-w64-mingw32-g++-posix") and shutil.which("wine"):
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "with-wine.sh"), sys.executable,
                        os.path.join(ROOT, "bench", "windows_startup.py"), "--runs", str(args.runs),
                        "--pause", str(args.pause)], check=True)
    if "wayland" in parts:
        wayland(joke, floor_wayland, minimal, args)
    if "save" in parts:
        __import__("save").run()  # the save's figures (bench/save.py)


def work_ms(runs):
    """Median CPU time of a start: the program's own up to ready plus the X
    server's. Less at the mercy of a busy machine than the clock."""
    return statistics.median(steps["ready"][1] + steps.get(SERVER, 0.0) for steps in runs if "ready" in steps)


def x11(joke, floor, minimal, args):
    print("X11 (Xvfb%s): the joke, the floor (FloorX11.cpp) and a bare Qt window, started in turn; medians of %d runs;"
          % (" with " + args.window_manager if args.window_manager else "", args.runs))
    print("%d-core machine, load %s" % (os.cpu_count(), open("/proc/loadavg").read().split()[0]))
    times, work, memory, steps = [], [], [], []
    for width, height in SIZES:
        results, idle = measure([joke, floor, minimal], width, height, args.runs, args.pause, args.window_manager)
        label = "%dx%d" % (width, height)
        steps.append((label, last_steps[joke], last_steps[floor], last_steps[minimal]))
        jt, ft, mt = (statistics.median(t for t, _ in results[exe]) for exe in (joke, floor, minimal))
        times.append("%-10s %8.1f %8.1f %9.1f %7.2f %6.2f %8.2f" % (label, jt, ft, mt, jt / ft, 1.15, jt / mt))
        jc, fc, mc = (work_ms(last_steps[exe]) for exe in (joke, floor, minimal))
        work.append("%-10s %8.1f %8.1f %9.1f %7.2f %8.2f" % (label, jc, fc, mc, jc / fc, jc / mc))
        jr, fr, mr = (statistics.median(r for _, r in results[exe]) / 1024 for exe in (joke, floor, minimal))
        screen_mib = width * height * 4 / 2 ** 20
        memory.append("%-10s %8.1f %9.1f %8.1f %12.2f %6s %11.2f  %d ticks in 3 s" % (
            label, jr, fr, mr, (jr - mr) / screen_mib, "0.25" if height <= 1080 else "", (jr - fr) / screen_mib, idle))
    print("\nstart to the frozen screen painted, ms")
    print("%-10s %8s %8s %9s %7s %6s %8s" % ("screen", "joke", "floor", "window", "/floor", "target", "/window"))
    print("\n".join(times))
    print("\nthe start's CPU time, ms: the program's own up to ready and the X server's")
    print("%-10s %8s %8s %9s %7s %8s" % ("screen", "joke", "floor", "window", "/floor", "/window"))
    print("\n".join(work))
    print("\npeak resident memory, MiB; extra: the joke's beyond the bare window's (and the floor's), in screen bytes")
    print("(width x height x 4; the picture itself lives in the X server)")
    print("%-10s %8s %9s %8s %12s %6s %11s  %s" % ("screen", "joke", "floor", "window", "extra/window", "target",
                                                  "extra/floor", "joke's idle CPU"))
    print("\n".join(memory))
    print_breakdowns(steps)
    sys.stdout.flush()


def wayland(joke, floor, minimal, args):
    reason = wayland_session.missing_for_bench()
    if reason:
        print("Wayland session: skipped (%s)" % reason)
        return
    print("\nWayland session (sway headless, 1920x1080 per output): start to frozen screen, the photograph included; the floor")
    print("(FloorWayland.cpp): the compositor's copy before any window, one full-screen window painting it, one button")
    print("%-18s %8s %8s %9s %7s %7s %6s  %8s %8s %8s  %s" % (
        "Qt platform", "joke ms", "floor ms", "window ms", "/floor", "/window", "target", "joke MiB", "floor MiB",
        "win MiB", "screenshots during one start"))
    breakdowns = []
    # Two outputs: the other one's overlay and the question where new windows go (the floor covers one output).
    for outputs, platform, name in ((1, "wayland", "Wayland (native)"), (1, "xcb", "Xwayland"),
                                    (2, "wayland", "native, 2 outputs"), (2, "xcb", "Xwayland, 2 outputs")):
        (j, f, m), steps, frames, odd, backend = measure_wayland(joke, floor, minimal, platform, args.runs, args.pause,
                                                                 outputs)
        jt, ft, mt = (statistics.median(t for t, _ in runs) for runs in (j, f, m))
        jr, fr, mr = (statistics.median(r for _, r in runs) / 1024 for runs in (j, f, m))
        print("%-18s %8.1f %8.1f %9.1f %7.2f %7.2f %6s  %8.1f %8.1f %8.1f  %d taken, %d neither the desktop nor "
              "the finished joke" % (name, jt, ft, mt, jt / ft, jt / mt, "1.5" if platform == "wayland" and outputs == 1 else "",
                                     jr, fr, mr, frames, odd))
        print("%-18s %8.1f  (one photograph asked of the portal directly, gdbus's own start included)" %
              ("  a portal's", backend))
        sys.stdout.flush()
        breakdowns.append((name, steps[0], steps[1], []))
    print_breakdowns(breakdowns)
    photograph_ways.report(start_ready, joke, minimal, os.path.join(args.build_dir, "photograph_ways"), args.runs, args.pause)


if __name__ == "__main__":
    main()
