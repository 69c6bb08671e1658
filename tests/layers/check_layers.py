#!/usr/bin/env python3
"""Holds the engine's floors: every include goes to the same floor or a lower
one, and no two modules (a header and its source) include each other in a
cycle. ARCHITECTURE.md describes the floors; this table is their one
definition.

Run from the root of the checkout: python3 tests/layers/check_layers.py
Exit status 0 when the sources keep to the floors, 1 (with one line per
fault) when they do not.
"""
import fnmatch
import os
import re
import sys

# The floors, bottom to top. A file belongs to the first row that matches
# its path (a path prefix, or a file-name pattern with * in it).
FLOORS = [
    ("core/engine.h", 3, "state"),
    ("*_state.h", 3, "state"),
    ("plugins/tavrel_plugin.h", 1, "core"),
    ("core/", 1, "core"),
    ("platform/", 2, "platform"),
    ("*_commands.cpp", 6, "commands"),
    ("interp/script_loop.", 6, "commands"),
    ("interp/dispatch.", 6, "commands"),
    ("interp/command_table.", 6, "commands"),
    ("interp/command_list.h", 6, "commands"),
    ("commands/", 6, "commands"),
    ("plugins/", 6, "commands"),
    ("debug/", 4, "ground"),
    ("interp/", 4, "ground"),
    ("persist/", 4, "ground"),
    ("resources/", 4, "ground"),
    ("wait/", 5, "subsystem"),
    ("graphics/", 5, "subsystem"),
    ("text/", 5, "subsystem"),
    ("input/", 5, "subsystem"),
    ("sound/", 5, "subsystem"),
    ("save/", 5, "subsystem"),
    ("app/", 7, "app"),
]

ENGINE_DIRS = sorted({row[0].split("/")[0] for row in FLOORS if "/" in row[0]})
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor_of(path):
    name = os.path.basename(path)
    for pattern, floor, title in FLOORS:
        if "*" in pattern:
            if fnmatch.fnmatch(name, pattern):
                return floor, title
        elif path.startswith(pattern) or path == pattern:
            return floor, title
    return None, None


def engine_files(root):
    out = []
    for top in ENGINE_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp", ".c")):
                    out.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(out)


def module_of(path):
    return os.path.splitext(path)[0]


def find_cycle(edges):
    """One cycle of the module graph as a list of modules, or None."""
    colour = {}
    stack = []

    def visit(node):
        colour[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if colour.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if colour.get(nxt) is None:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        colour[node] = 2
        return None

    for node in sorted(edges):
        if colour.get(node) is None:
            found = visit(node)
            if found:
                return found
    return None


def check(root):
    faults = []
    files = engine_files(root)
    edges = {}
    for path in files:
        floor, title = floor_of(path)
        if floor is None:
            faults.append(f"{path}: no floor in the table")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            if not os.path.exists(os.path.join(root, target)):
                continue  # not one of ours (or generated)
            to_floor, to_title = floor_of(target)
            if to_floor is None:
                continue
            if to_floor > floor:
                faults.append(f"{path}: includes {target}: the {title} floor ({floor}) may not "
                              f"include the {to_title} floor ({to_floor})")
            if path.endswith("_state.h") and target == "core/engine.h":
                faults.append(f"{path}: a state header may not include core/engine.h")
            if module_of(target) != module_of(path):
                edges.setdefault(module_of(path), set()).add(module_of(target))
    cycle = find_cycle(edges)
    if cycle:
        faults.append("include cycle: " + " -> ".join(cycle))
    return faults


def self_test():
    """The checker itself, on a small tree of its own: a clean tree passes,
    an include up a floor and a cycle between directories are caught."""
    import tempfile

    def tree(files):
        root = tempfile.mkdtemp()
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        return root

    clean = {"core/a.h": "", "text/b.h": '#include "core/a.h"\n', "text/b.cpp": '#include "text/b.h"\n',
             "app/c.cpp": '#include "text/b.h"\n', "text/text_state.h": '#include "core/a.h"\n'}
    upward = dict(clean, **{"interp/d.cpp": '#include "app/c.h"\n', "app/c.h": ""})
    cycle = dict(clean, **{"graphics/e.h": "", "graphics/e.cpp": '#include "text/b.h"\n',
                           "text/b.cpp": '#include "text/b.h"\n#include "graphics/e.h"\n'})
    state = dict(clean, **{"core/engine.h": "", "input/input_state.h": '#include "core/engine.h"\n'})
    cases = [(clean, 0, ""), (upward, 1, "may not include the app floor"),
             (cycle, 1, "include cycle: text/b -> graphics/e -> text/b"),
             (state, 1, "a state header may not include core/engine.h")]
    ok = True
    for files, expected, needle in cases:
        faults = check(tree(files))
        if len(faults) != expected or (needle and needle not in "\n".join(faults)):
            print(f"self-test: expected {expected} fault(s) with {needle!r}, got {faults}")
            ok = False
    return 0 if ok else 1


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
