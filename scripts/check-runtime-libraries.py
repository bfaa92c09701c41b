#!/usr/bin/env python3
"""Checks that building a target alone brings the libraries the program binds.

The program reaches its shared libraries by file name at run time (the
binder's "lib<name>.so" texts in app/, platform/ and lib/), so no link pulls
them into a build: each target that runs the program's code must depend on
them. The libraries are read from the sources, the dependencies from Ninja's
own build graph: every input, however deep and of whatever kind (explicit,
implicit, order-only), of each target named, walked with "ninja -t query"
(whose "-t inputs" leaves out what a phony target names directly).

Usage: check-runtime-libraries.py ROOT BUILD NINJA OUTDIR TARGET...
  ROOT: the source tree; BUILD: a Ninja build folder; NINJA: the ninja
  program; OUTDIR: where the libraries land, relative to BUILD.
Prints one line per missing library and exits 1 if there is any.
"""
import os
import re
import subprocess
import sys

NAME = re.compile(r'"(lib[A-Za-z0-9_]+\.so)"')
SOURCE_ENDINGS = (".h", ".cpp")


def bound_libraries(root):
    """Every "lib<name>.so" text in the program's sources."""
    names = set()
    for top in ("app", "platform", "lib"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith(SOURCE_ENDINGS):
                    with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as h:
                        names.update(NAME.findall(h.read()))
    return names


def reachable(build, ninja, target):
    """Every node the target depends on, walked a level at a time."""
    seen = {target}
    frontier = [target]
    while frontier:
        run = subprocess.run([ninja, "-C", build, "-t", "query", *frontier],
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(run.stderr.strip() or run.stdout.strip())
        frontier = []
        in_inputs = False
        for line in run.stdout.splitlines():
            stripped = line.strip()
            if not line.startswith(" "):
                in_inputs = False  # the next node's name
            elif stripped.startswith("input:"):
                in_inputs = True
            elif stripped == "outputs:":
                in_inputs = False
            elif in_inputs:
                node = os.path.normpath(stripped.lstrip("|").strip())
                if node not in seen:
                    seen.add(node)
                    # Absolute paths are sources and system files: leaves.
                    if not os.path.isabs(node):
                        frontier.append(node)
    return seen


def main(argv):
    if len(argv) < 6:
        print(__doc__)
        return 2
    root, build, ninja, outdir, targets = argv[1], argv[2], argv[3], argv[4], argv[5:]
    names = bound_libraries(root)
    if not names:
        print("no library names found under", root)
        return 1
    faults = 0
    for target in targets:
        try:
            inputs = reachable(build, ninja, target)
        except RuntimeError as e:
            print(f"{target}: ninja -t query failed: {e}")
            faults += 1
            continue
        for name in sorted(names):
            if os.path.normpath(os.path.join(outdir, name)) not in inputs:
                print(f"{target}: does not bring {outdir}/{name}, which the program binds by name")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
