#!/usr/bin/env python3
"""Start-up time and memory of the joke against a minimal Qt window, on Xvfb;
then the joke's start in a headless Wayland session (sway), natively and
through Xwayland, with a burst of screenshots during one start that must show
only the desktop before and the finished joke after.

Builds a release into build/bench (unless --build-dir names another), then for
each screen size runs both programs alternately and prints medians of the time
from process start to the painted picture, their ratio, the peak resident
memory of both, and the joke's CPU use while it waits for input.

    python3 bench/startup.py [--runs 7] [--pause 0.5]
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
    subprocess.run(["cmake", "--build", build_dir, "--target", "jostl_timed", "minimal_window", "photograph_ways", "--", "-j2"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "jostl_timed"), os.path.join(build_dir, "minimal_window")


class Xvfb:
    def __init__(self, width, height):
        self.proc, self.display = start_xvfb(width, height)

    def close(self):
        self.proc.kill()
        self.proc.wait()


# The start's milestones as the probe names them, in their order, and what
# the breakdown calls the step that ends at each.
STEPS = [("main", "process start, libraries linked"), ("app", "application object"), ("fonts", "fonts"),
         ("settings", "settings"), ("dialog", "dialog mapped and painted"), ("photograph", "photograph"),
         ("covers", "other monitors, backdrop placed"), ("lines", "lines set up (the first text)"),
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


def measure(joke, minimal, width, height, runs, pause):
    xvfb = Xvfb(width, height)
    tmp = tempfile.mkdtemp(prefix="jostl-bench-")
    try:
        os.makedirs(os.path.join(tmp, "jostl"))
        with open(os.path.join(tmp, "jostl", "jostl_timed.ini"), "w") as f:
            f.write(SAMPLE)
        env = dict(os.environ, DISPLAY=xvfb.display, XDG_CONFIG_HOME=tmp, HOME=tmp, QT_QPA_PLATFORM="xcb")
        env.pop("QT_SCALE_FACTOR", None)
        results = {joke: [], minimal: []}
        run_once(minimal, env)  # warm the caches once
        run_once(joke, env)
        last_steps.clear()
        for _ in range(runs):
            for exe in (joke, minimal):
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
        return results[joke], results[minimal], idle_ticks
    finally:
        xvfb.close()
        shutil.rmtree(tmp, ignore_errors=True)


def breakdown(runs):
    """Per step, the medians over the runs of its length on the clock and of
    the process's CPU time in it (ms); a run that did not reach a step is left
    out of that step's figures."""
    rows = {}
    for i, (name, what) in enumerate(STEPS):
        wall, cpu = [], []
        for steps in runs:
            if name not in steps:
                continue
            before = [steps[n] for n, _ in STEPS[:i] if n in steps]
            wall.append(steps[name][0] - (before[-1][0] if before else 0.0))
            cpu.append(steps[name][1] - (before[-1][1] if before else 0.0))
        if wall:
            rows[what] = (statistics.median(wall), statistics.median(cpu))
    server = [steps[SERVER] for steps in runs if SERVER in steps]
    if server:
        rows[SERVER] = (statistics.median(server), None)
    return rows


def print_breakdowns(sizes):
    """sizes: [(label, joke's runs, minimal window's runs)]."""
    print("\nwhere the time goes: medians in ms of each step, on the clock and in the program's CPU time")
    for label, joke_runs, window_runs in sizes:
        joke, window = breakdown(joke_runs), breakdown(window_runs)
        print("%-34s %11s %9s %11s %9s" % (label, "joke", "its CPU", "window", "its CPU"))
        for what in [w for _, w in STEPS] + [SERVER]:
            cells = []
            for rows in (joke, window):
                wall, cpu = rows.get(what, (None, None))
                cells += ["" if wall is None else "%.1f" % wall, "" if cpu is None else "%.1f" % cpu]
            if any(cells):
                print("%-34s %11s %9s %11s %9s" % (what, *cells))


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


def measure_wayland(joke, minimal, platform, runs, pause, outputs=1):
    """(ms to ready, peak RSS KiB) of each run of the joke and of the minimal
    window in a sway session of `outputs` outputs side by side, and the frames
    of one start of the joke that were neither the desktop before nor the
    finished joke."""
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
        joke, minimal = desktop.runnable(joke), desktop.runnable(minimal)
        if platform == "wayland":
            env.pop("DISPLAY", None)

        def start(exe=joke):
            t0 = time.monotonic_ns()
            proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    preexec_fn=wayland_session.as_user())
            line = proc.stdout.readline().split()
            if not line or line[0] != b"ready":
                proc.kill()
                proc.wait()
                raise RuntimeError("the joke did not report ready under %s" % platform)
            return proc, ((int(line[1]) - t0) / 1e6, int(line[2]))

        results = {joke: [], minimal: []}
        for _ in range(runs + 1):  # the first warms the caches
            for exe in (joke, minimal):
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
        return results[joke][1:], results[minimal][1:], len(frames), odd, statistics.median(backend)
    finally:
        desktop.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--pause", type=float, default=0.5)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "bench"))
    args = parser.parse_args()
    joke, minimal = build(args.build_dir)
    print("runs per figure: %d (medians); %d-core machine, load %s" %
          (args.runs, os.cpu_count(), open("/proc/loadavg").read().split()[0]))
    print("%-11s %10s %10s %6s %6s  %9s %9s %9s %7s  %s" %
          ("screen", "joke ms", "window ms", "ratio", "target", "joke MiB", "win MiB", "limit MiB", "", "idle CPU"))
    steps = []
    for width, height in SIZES:
        j, m, idle = measure(joke, minimal, width, height, args.runs, args.pause)
        steps.append(("%dx%d" % (width, height), last_steps[joke], last_steps[minimal]))
        jt, mt = statistics.median(t for t, _ in j), statistics.median(t for t, _ in m)
        jr, mr = statistics.median(r for _, r in j) / 1024, statistics.median(r for _, r in m) / 1024
        screen_mib = width * height * 4 / 2 ** 20
        limit = mr + 0.5 * screen_mib
        target = 1.3 if height <= 1080 else 1.5
        ratio = jt / mt
        print("%-11s %10.1f %10.1f %6.2f %6.1f  %9.1f %9.1f %9.1f %7s  %d ticks in 3 s" %
              ("%dx%d" % (width, height), jt, mt, ratio, target, jr, mr, limit,
               "ok" if ratio <= target and jr <= limit else "OVER", idle))
        sys.stdout.flush()
    print_breakdowns(steps)
    sys.stdout.flush()
    # The Windows program beside it, where MinGW and Wine are installed.
    if shutil.which("x86_64-w64-mingw32-g++-posix") and shutil.which("wine"):
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "with-wine.sh"), sys.executable,
                        os.path.join(ROOT, "bench", "windows_startup.py"), "--runs", str(args.runs),
                        "--pause", str(args.pause)], check=True)

    reason = wayland_session.missing_for_bench()
    if reason:
        print("Wayland session: skipped (%s)" % reason)
        return
    print("\nWayland session (sway headless, 1920x1080 per output): start to frozen screen, the photograph included")
    print("%-18s %9s %10s %9s %8s  %s" % ("Qt platform", "joke ms", "window ms", "joke MiB", "win MiB",
                                         "screenshots during one start"))
    for outputs, platform, name in ((1, "wayland", "Wayland (native)"), (1, "xcb", "Xwayland"),
                                    (2, "wayland", "native, 2 outputs"), (2, "xcb", "Xwayland, 2 outputs")):
        j, m, frames, odd, backend = measure_wayland(joke, minimal, platform, args.runs, args.pause, outputs)
        print("%-18s %9.1f %10.1f %9.1f %8.1f  %d taken, %d neither the desktop nor the finished joke" %
              (name, statistics.median(t for t, _ in j), statistics.median(t for t, _ in m),
               statistics.median(r for _, r in j) / 1024, statistics.median(r for _, r in m) / 1024, frames, odd))
        print("%-18s %9.1f  (one photograph asked of the backend directly, gdbus's own start included)" %
              ("  of it, portal", backend))
        sys.stdout.flush()
    photograph_ways.report(start_ready, joke, minimal, os.path.join(args.build_dir, "photograph_ways"), args.runs, args.pause)


if __name__ == "__main__":
    main()
    __import__("save").run()  # the save's figures (bench/save.py)
