#!/usr/bin/env python3
"""Time and peak memory of one editor save of a large INI file (20 MB and
200 MB): the save reads the file once and writes it once, so both should grow
linearly with the size and the memory stay within twice the file.

Builds save_bench into build/bench (unless --build-dir names another).

    python3 bench/save.py [--runs 3] [--sizes 20,200]
"""
import argparse
import os
import statistics
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEAD = """; a joke with a long history
[Application]
Title=Intelligence Test
Line1=Question 1.
Line3=Can you operate a WINDOWS mouse?
[Buttons]
First=Yes!
Second=Unsure
[Exit]
Caption=NO
Run=
[Notes]
1=old note
"""
TAIL = """[Font]
Name1=MS Sans Serif
Size1=10
"""


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DJOSTL_TESTS=OFF", "-DJOSTL_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "save_bench", "--", "-j2"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "save_bench")


def make_file(path, megabytes):
    """The joke's sections around one large section of other keys."""
    line_block = "".join("Entry%07d=some value that a person once typed here\n" % n for n in range(10000))
    with open(path, "w", newline="") as f:
        f.write(HEAD)
        f.write("[History]\n")
        written = len(HEAD)
        while written < megabytes * 1000 * 1000:
            f.write(line_block)
            written += len(line_block)
        f.write(TAIL)


def measure(program, path, runs):
    """Median save time (ms) and peak resident memory above the start (KiB)."""
    times, extra = [], []
    for _ in range(runs):
        out = subprocess.run([program, path], check=True, capture_output=True, text=True).stdout.split()
        times.append(float(out[1]))
        extra.append(int(out[2]) - int(out[3]))
    return statistics.median(times), statistics.median(extra)


def run(build_dir=None, runs=3, sizes=(20, 200)):
    program = build(build_dir or os.path.join(ROOT, "build", "bench"))
    print("\nOne editor save (read, change, store, flushed to disk), median of %d" % runs)
    print("%-8s %10s %9s %14s %12s" % ("file", "save ms", "ms / MB", "peak extra MB", "x file size"))
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build")) as tmp:
        for megabytes in sizes:
            path = os.path.join(tmp, "Prank.ini")
            make_file(path, megabytes)
            size = os.path.getsize(path)
            ms, kib = measure(program, path, runs)
            print("%-8s %10.0f %9.2f %14.1f %12.2f" % ("%d MB" % megabytes, ms, ms / (size / 1e6),
                                                     kib * 1024 / 1e6, kib * 1024 / size))
            os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sizes", default="20,200", help="file sizes in MB, comma-separated")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "bench"))
    args = parser.parse_args()
    run(args.build_dir, args.runs, [int(s) for s in args.sizes.split(",")])


if __name__ == "__main__":
    main()
