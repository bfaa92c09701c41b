#!/usr/bin/env python3
"""Checks the layers of app/ against their one declaration.

The table is the kor_subsystem(<folder> USES <folder>...) calls of
app/layers.cmake, the same calls that create the libraries. The check fails
when the declared graph has a cycle, when a folder of app/ has no declaration
or a declaration names a folder that is not declared, and when a source or
header includes "<folder>/..." of a folder that is neither its own nor one it
declares (platform/ and lib/ headers are open to every folder; main.cpp may
include the shell alone).

Usage: check-layers.py [ROOT]   (ROOT: the source tree, default: this script's)
Prints one line per fault, "path:line: ...", and exits 1 if there is any.
"""
import os
import re
import sys

CALL = re.compile(r"\bkor_subsystem\s*\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A form's promoted widgets and includes: uic writes them into ui_<form>.h.
UI_HEADER = re.compile(r"<(?:header|include)\b[^>]*>\s*([^<\s]+)\s*</(?:header|include)>")
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c", ".ui")
# main.cpp starts the program: it reaches everything through the shell.
MAIN_USES = ("shell",)


def read_declarations(root):
    """Returns ({folder: [uses]}, {folder: line}, faults) from app/layers.cmake."""
    path = os.path.join(root, "app", "layers.cmake")
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Drop comments, keeping every line where it was for the line numbers.
    text = re.sub(r"#[^\n]*", "", text)
    uses, lines, faults = {}, {}, []
    for m in CALL.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        words = m.group(1).split()
        if not words:
            faults.append(f"{rel}:{line}: kor_subsystem without a folder")
            continue
        folder, rest = words[0], words[1:]
        if rest and rest[0] != "USES":
            faults.append(f"{rel}:{line}: kor_subsystem({folder}): expected USES, found {rest[0]}")
            continue
        if folder in uses:
            faults.append(f"{rel}:{line}: {folder} is declared twice")
            continue
        uses[folder] = rest[1:]
        lines[folder] = line
    for folder, used in uses.items():
        for u in used:
            if u not in uses:
                faults.append(f"{rel}:{lines[folder]}: {folder} uses {u}, which is not declared")
    return uses, lines, faults


def find_cycle(uses):
    """Returns one cycle of the declared graph as a list of folders, or None."""
    state = {}  # absent: not seen; 1: on the path; 2: done

    def visit(folder, path):
        state[folder] = 1
        path.append(folder)
        for u in uses.get(folder, []):
            if state.get(u) == 1:
                return path[path.index(u):] + [u]
            if u not in state:
                found = visit(u, path)
                if found:
                    return found
        path.pop()
        state[folder] = 2
        return None

    for folder in sorted(uses):
        if folder not in state:
            found = visit(folder, [])
            if found:
                return found
    return None


def app_folder_of(root, include, folders):
    """The app/ folder an include names, or None for a platform or lib header.

    The program's include path lists app/ before platform/, so a path that
    exists under app/ is the app/ header; a path that exists only under
    platform/ or lib/ (platform/settings/settingsstore.h) is theirs.
    """
    first = include.split("/", 1)[0]
    if "/" not in include or first not in folders:
        return None
    if os.path.exists(os.path.join(root, "app", include)):
        return first
    if os.path.exists(os.path.join(root, "platform", include)):
        return None
    lib = os.path.join(root, "lib")
    if os.path.isdir(lib):
        for name in os.listdir(lib):
            if os.path.exists(os.path.join(lib, name, "include", include)):
                return None
    return first


def check_file(root, path, own, allowed, folders, faults):
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = (UI_HEADER if path.endswith(".ui") else INCLUDE).search(text)
            if not m:
                continue
            target = app_folder_of(root, m.group(1), folders)
            if target is None or target == own or target in allowed:
                continue
            who = own if own else "main.cpp"
            faults.append(f'{rel}:{number}: {who} includes "{m.group(1)}"; {who} may use '
                          f"{' '.join(allowed) if allowed else 'no other folder'}")


def check(root):
    uses, lines, faults = read_declarations(root)
    cycle = find_cycle(uses)
    if cycle:
        rel = os.path.join("app", "layers.cmake")
        faults.append(f"{rel}:{lines[cycle[0]]}: the declared uses form a cycle: {' -> '.join(cycle)}")
    app = os.path.join(root, "app")
    on_disk = sorted(d for d in os.listdir(app) if os.path.isdir(os.path.join(app, d)))
    for folder in on_disk:
        if folder not in uses:
            faults.append(f"app/{folder}: folder has no kor_subsystem declaration in app/layers.cmake")
    folders = set(on_disk) | set(uses)
    for folder in on_disk:
        allowed = uses.get(folder, [])
        for dirpath, dirnames, filenames in os.walk(os.path.join(app, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_ENDINGS):
                    check_file(root, os.path.join(dirpath, name), folder, allowed, folders, faults)
    main = os.path.join(app, "main.cpp")
    if os.path.exists(main):
        check_file(root, main, None, list(MAIN_USES), folders, faults)
    return faults


def main():
    default = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else default
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)", file=sys.stderr)
        return 1
    print("layers: every include is declared, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
