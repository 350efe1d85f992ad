"""A second build of the same source in another folder, for comparing bytes.

The copy holds the checkout's files as they are (edits not yet committed
too) under another path, and is built in a build folder placed otherwise
relative to it, so neither the paths nor ccache's relative spelling of them
(base_dir) are the first build's. Its place is fixed, so ccache serves its
later runs."""
import os
import shutil
import subprocess


def source_date_epoch(source):
    """The date the package build takes: the builder's own, else the last commit's."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        return os.environ["SOURCE_DATE_EPOCH"]
    return subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True, text=True,
                          check=True).stdout.strip()


def copy_source(source, copy):
    """The checkout's files (tracked or new, not ignored, not deleted) under `copy`."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, check=True).stdout.decode().split("\0")
    shutil.rmtree(copy, ignore_errors=True)
    for name in filter(None, listed):
        path = os.path.join(source, name)
        if os.path.isfile(path):
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy2(path, os.path.join(copy, name))


def build(source, build_dir, target, *cmake_args, env=None):
    """A release build of just `target`, with output kept for a failure's message."""
    run_env = dict(os.environ, **(env or {}))
    subprocess.run(["cmake", "-S", source, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DJOSTL_TESTS=OFF", *cmake_args], check=True, stdout=subprocess.DEVNULL, env=run_env)
    done = subprocess.run(["nice", "cmake", "--build", build_dir, "--target", target, "--", "-j2"],
                          capture_output=True, text=True, env=run_env)
    if done.returncode != 0:
        raise AssertionError("building %s in %s failed:\n%s%s" % (target, build_dir, done.stdout[-4000:],
                                                                 done.stderr[-4000:]))


def difference(a, b):
    """None when the files hold the same bytes, else where they first part."""
    with open(a, "rb") as fa, open(b, "rb") as fb:
        x, y = fa.read(), fb.read()
    if x == y:
        return None
    at = next((i for i, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
    return "%s (%d bytes) and %s (%d bytes) differ first at byte %d" % (a, len(x), b, len(y), at)


def folders_named(path, folders):
    """The folders whose path appears in the file's bytes."""
    with open(path, "rb") as f:
        data = f.read()
    return [folder for folder in folders if os.path.abspath(folder).encode() in data]
