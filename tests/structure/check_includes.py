"""The source tree's plan holds: the core includes nothing of a toolkit or of
an operating system's own headers outside its platform files, no file
includes, however indirectly, a file that includes it back, and no folder
reaches itself through the includes of its files (a family that needs
another family is not needed by it)."""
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


def folder_loops(graph):
    """One line for each loop between folders, with an include that makes
    each step of it."""
    def name(path):
        return str(path.relative_to(ROOT))
    arrows = {}  # folder -> {folder it reaches: (file, included file)}
    for f, targets in graph.items():
        for t in targets:
            if t.parent != f.parent:
                arrows.setdefault(f.parent, {}).setdefault(t.parent, (f, t))
    # Tarjan's strongly connected components: every folder of a component of
    # two or more reaches itself.
    index, low, on, stack, comps = {}, {}, set(), [], []
    def strong(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in arrows.get(v, {}):
            if w not in index:
                strong(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                comps.append(set(comp))
    for v in sorted(arrows):
        if v not in index:
            strong(v)
    lines = []
    for comp in comps:
        # One way round, from the first folder back to it, through the component only.
        start = min(comp)
        path, seen = [start], {start}
        def walk(v):
            for w in sorted(arrows.get(v, {})):
                if w == start and len(path) > 1:
                    path.append(w)
                    return True
                if w in comp and w not in seen:
                    seen.add(w)
                    path.append(w)
                    if walk(w):
                        return True
                    path.pop()
            return False
        walk(start)
        steps = ["%s (%s includes %s)" % (name(b), name(arrows[a][b][0]), name(arrows[a][b][1]))
                 for a, b in zip(path, path[1:])]
        lines.append("folder loop: %s -> %s: each family must stand above or below the other"
                     % (name(start), " -> ".join(steps)))
    return lines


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

    failures += folder_loops(graph)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
