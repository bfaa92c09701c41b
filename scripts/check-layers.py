#!/usr/bin/env python3
"""Checks the layers of app/ against their one declaration.

The table is the kor_subsystem(<folder> USES <folder>...) calls of
app/layers.cmake, the same calls that create the libraries. The check fails
when the declared graph has a cycle, when a folder of app/ has no declaration
or a declaration names a folder that is not declared, and when a file a
compile can include (source, header, inline part or form) includes a header
of a folder that is neither its own nor one it declares (platform/ and lib/
headers are open to every folder; main.cpp may include the shell alone).

An include is judged by the real file it reaches, as the compiler finds it:
comments removed, quoted or bracketed, beside the including file first for
a quoted one and then on the include path (app/, platform/, lib/*/include),
with "." and ".." resolved on the way. A standard or Qt header is found in
none of these and is open to all.

Usage: check-layers.py [ROOT]   (ROOT: the source tree, default: this script's)
Prints one line per fault, "path:line: ...", and exits 1 if there is any.
"""
import os
import re
import sys

CALL = re.compile(r"\bkor_subsystem\s*\(([^)]*)\)", re.S)
# A directive once comments are gone: the quote or bracket and the path.
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
# A form's promoted widgets and includes: uic writes them into ui_<form>.h.
UI_HEADER = re.compile(r"<(?:header|include)\b[^>]*>\s*([^<\s]+)\s*</(?:header|include)>")
# Every file a compile can include, and the sources.
SOURCE_ENDINGS = (".h", ".hpp", ".hh", ".inl", ".ipp", ".tpp", ".c", ".cc", ".cpp", ".cxx", ".ui")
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


def without_comments(text, xml):
    """The text with its comments blanked out, every line where it was.

    C and C++ comments in sources (string and character literals are kept
    whole, so a "//" inside one stays), <!-- --> in forms."""
    if xml:
        return re.sub(r"<!--.*?-->", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    out = []
    # A comment is one blank, and a directive goes on over an escaped line
    # end: the lines they took are given back at the end of the line.
    held = 0
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(" ")
            held += text.count("\n", i, end)
            i = end
        elif text.startswith("\\\n", i):
            held += 1
            i += 2
        elif c == "\n":
            out.append("\n" * (held + 1))
            held = 0
            i += 1
        elif c == '"' or (c == "'" and not (i and text[i - 1].isalnum())):
            # A literal; a quote after a digit separates digits (1'000).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out) + "\n" * held


def include_path(root):
    """The folders a compile searches, in the program's order."""
    dirs = [os.path.join(root, "app"), os.path.join(root, "platform")]
    lib = os.path.join(root, "lib")
    if os.path.isdir(lib):
        dirs += [os.path.join(lib, name, "include") for name in sorted(os.listdir(lib))
                 if os.path.isdir(os.path.join(lib, name, "include"))]
    return dirs


def app_folder_at(root, path, folders):
    """The app/ folder a path lies in, or None (platform, lib, system, app/ itself)."""
    rel = os.path.relpath(path, os.path.join(root, "app"))
    parts = rel.split(os.sep)
    if len(parts) < 2 or parts[0] in ("..", ".") or parts[0] not in folders:
        return None
    return parts[0]


def included_folder(root, include, here, quoted, folders):
    """(app/ folder, real path) of the file an include reaches, folder None for
    a platform, lib, standard or Qt header.

    A quoted include is looked for beside the including file first, then on
    the include path (app/, platform/, lib/*/include), as the compiler does;
    "." and ".." are resolved by the file system, so "base/../shell/x.h"
    reaches the shell through base/. A file found nowhere is judged by the
    places it would have been found, so that a missing header of another
    folder still counts."""
    places = ([here] if quoted else []) + include_path(root)
    for d in places:
        candidate = os.path.join(d, include)
        if os.path.isfile(candidate):
            real = os.path.realpath(candidate)
            return app_folder_at(root, real, folders), real
    for d in places:
        candidate = os.path.normpath(os.path.join(d, include))
        folder = app_folder_at(root, candidate, folders)
        if folder is not None and folder != app_folder_at(root, here + os.sep + "x", folders):
            return folder, candidate
    return None, None


def check_file(root, path, own, allowed, folders, faults):
    rel = os.path.relpath(path, root)
    here = os.path.dirname(path)
    form = path.endswith(".ui")
    with open(path, encoding="utf-8", errors="replace") as f:
        text = without_comments(f.read(), form)
    if form:
        # uic writes the form's headers as quoted includes into ui_<form>.h in
        # the build tree: they are read as if the form's folder held them.
        found = [(m.start(), '"', m.group(1)) for m in UI_HEADER.finditer(text)]
    else:
        found = [(m.start(), m.group(1), m.group(2).strip()) for m in INCLUDE.finditer(text)]
    for start, quote, include in found:
        target, real = included_folder(root, include, here, quote == '"', folders)
        if target is None or target == own or target in allowed:
            continue
        number = text.count("\n", 0, start) + 1
        who = own if own else "main.cpp"
        written = f'"{include}"' if quote == '"' else f"<{include}>"
        shown = os.path.relpath(real, os.path.join(root, "app")).replace(os.sep, "/")
        if shown != include:
            written += f" ({os.path.relpath(real, root)})"
        faults.append(f"{rel}:{number}: {who} includes {written}; {who} may use "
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
