"""The source tree's plan holds: the core includes nothing of a toolkit or of
an operating system's own headers outside its platform files, and no file
includes, however indirectly, a file that includes it back."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SRC = ROOT / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
# What the core may reach of the system only in its one file per platform.
PLATFORM_ONLY = re.compile(r"^(windows\.h|shlobj\.h|sys/|unistd\.h|fcntl\.h|pwd\.h|dirent\.h|aclapi\.h)")


def project_includes(path, dirs):
    found = []
    for name in INCLUDE.findall(path.read_text(errors="replace")):
        for d in [path.parent] + dirs:
            target = (d / name).resolve()
            if target.is_file():
                found.append(target)
                break
    return found


def main():
    failures = []
    core = SRC / "core"
    files = [p for p in SRC.rglob("*") if p.suffix in (".h", ".cpp")]
    graph = {}
    for f in files:
        front = f.relative_to(SRC).parts[0]
        dirs = [core] + ([SRC / front] if front != "core" else [])
        graph[f.resolve()] = project_includes(f, dirs)
        if front == "core":
            for name in INCLUDE.findall(f.read_text(errors="replace")):
                if name.startswith("Q") or name.startswith("xcb/") or name.startswith("wayland"):
                    failures.append("%s includes the toolkit's %s" % (f.relative_to(ROOT), name))
                if PLATFORM_ONLY.match(name) and not re.search(r"_(posix|win32)\.cpp$", f.name):
                    failures.append("%s includes the system's %s outside a platform file" % (f.relative_to(ROOT), name))

    # A cycle is a file reached again from itself.
    state = {}
    def visit(node, stack):
        state[node] = "open"
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                cycle = stack[stack.index(nxt):] + [nxt]
                failures.append("include loop: " + " -> ".join(str(p.relative_to(ROOT)) for p in cycle))
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = "done"
    for node in graph:
        if node not in state:
            visit(node, [])

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
