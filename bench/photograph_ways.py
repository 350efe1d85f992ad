"""The Wayland start by way of photographing the desktop: in one headless sway
session, natively and through Xwayland, the time from process start to the
picture in hand for each way alone (a way the session lacks says so), beside
the whole start of the joke (its first way that serves, to the frozen screen
painted) and of a minimal window. Called by bench/startup.py."""
import os
import statistics
import subprocess
import time

import wayland_session

WAYS = ("wlr", "kwin", "portal")


def photograph(desktop, exe, way, env):
    t0 = time.monotonic_ns()
    out = subprocess.run([exe, way], env=env, capture_output=True, preexec_fn=wayland_session.as_user(), timeout=90)
    words = out.stdout.split()
    if out.returncode != 0 or not words or words[0] != b"picture":
        return None
    return (int(words[1]) - t0) / 1e6


def report(start, joke, minimal, ways_exe, runs, pause):
    """start(desktop, exe, env) -> (ms, rss) is startup.py's own start of a
    program that reports ready."""
    print("\nWayland start by way (sway headless, 1920x1080; ms from process start, medians):")
    print("%-18s %9s %10s %6s  %s" % ("Qt platform", "joke ms", "window ms", "ratio",
                                     "  ".join("%s ms" % w for w in WAYS)))
    for platform, name in (("wayland", "Wayland (native)"), ("xcb", "Xwayland")):
        desktop = wayland_session.Sway(1920, 1080, pointer=False)
        try:
            profile_dir = os.path.join(desktop.home, ".config", "jostl")
            os.makedirs(profile_dir)
            with open(os.path.join(profile_dir, "jostl_timed.ini"), "w") as f:
                f.write("[Application]\nTitle=Bench\n")
            if os.getuid() == 0:
                for path in (os.path.dirname(profile_dir), profile_dir, os.path.join(profile_dir, "jostl_timed.ini")):
                    os.chown(path, wayland_session.NOBODY, wayland_session.NOBODY)
            env = dict(desktop.env, QT_QPA_PLATFORM=platform)
            if platform == "wayland":
                env.pop("DISPLAY", None)
            exes = [desktop.runnable(p) for p in (joke, minimal, ways_exe)]
            figures = {k: [] for k in ("joke", "window") + WAYS}
            for n in range(runs + 1):  # the first warms the caches
                for key, exe in (("joke", exes[0]), ("window", exes[1])):
                    time.sleep(pause)
                    ms = start(exe, env)
                    if n:
                        figures[key].append(ms)
                for way in WAYS:
                    time.sleep(pause)
                    ms = photograph(desktop, exes[2], way, env)
                    if n and ms is not None:
                        figures[way].append(ms)
            med = {k: statistics.median(v) if v else None for k, v in figures.items()}
            print("%-18s %9.1f %10.1f %6.2f  %s" % (
                name, med["joke"], med["window"], med["joke"] / med["window"],
                "  ".join(("%6.1f" % med[w]) if med[w] is not None else "  none" for w in WAYS)))
        finally:
            desktop.close()
