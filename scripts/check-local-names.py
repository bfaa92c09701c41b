#!/usr/bin/env python3
"""Checks that a file's own function names are distinct within its batch group.

Each folder of app/ and each test program compiles its .cpp files in batches,
several files to one compiler run, and which files share a batch moves
whenever a file joins the folder. A function of a file's own (in an
anonymous namespace, or declared static at namespace scope) therefore sees
every other file's own functions of the same name: an overload taking a
float can take over the calls of a file that meant its own double. The check
fails when one name is a file's own function in two files of one group:

- each folder of app/, sub-folders included (main.cpp is a program alone);
- the test_*.cpp files of one folder of tests/ of one kind: plain,
  *_oracle.cpp and *_asan.cpp. The build splits a kind further by what its
  files include, so a file moves between those programs with its includes;
  the check holds the whole kind.

Names compare without their namespaces: a call inside namespace X reaches
X's functions before the outer ones, so a file's own say() at the top would
lose its calls inside X to another file's own X::say(). Overloads within one
file are the file's business. Operators are bound to their types and left out.

Usage: check-local-names.py [ROOT]   (ROOT: the source tree, default: this script's)
Prints one line per repeated name, naming both files and lines, and exits 1
if there is any.
"""
import os
import re
import sys

TOKEN = re.compile(r"""
    (?P<id>[A-Za-z_]\w*)
  | (?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<str>"")
  | (?P<p>::|->|\.\.\.|[{}()\[\];<>=,:~!&|*+\-/%^.?])
""", re.X)
# Leading words of a statement that is no function definition.
NOT_FUNCTION = {"class", "struct", "union", "enum", "typedef", "using", "namespace",
                "static_assert", "concept", "friend"}
MACRO = re.compile(r"[A-Z][A-Z0-9_]+$")


def blank(text):
    """The text with comments, string and character literals and preprocessor
    lines removed; every newline stays where it was. A string becomes ""."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continued lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                if text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    end = n if end < 0 else end + 2
                    out.append("\n" * text.count("\n", i, end))
                    i = end
                    continue
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(" " + "\n" * text.count("\n", i, end))
            i = end
            continue
        m = re.match(r'(?:u8|[uUL])?R"([^()\\\s]{0,16})\(', text[i:i + 40])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            end = text.find(close, i + m.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append('""' if c == '"' else "0")
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def tokens(text):
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(0), line


def strip_prefixes(stmt):
    """Drops a template header and macro calls that stand before a declaration."""
    while True:
        if stmt and stmt[0][0] == "template" and len(stmt) > 1 and stmt[1][0] == "<":
            depth, k = 0, 1
            while k < len(stmt):
                t = stmt[k][0]
                depth += (t == "<") - (t == ">")
                k += 1
                if depth == 0:
                    break
            stmt = stmt[k:]
            continue
        if (len(stmt) > 2 and MACRO.match(stmt[0][0]) and stmt[1][0] == "("):
            depth, k = 0, 1
            while k < len(stmt):
                t = stmt[k][0]
                depth += (t == "(") - (t == ")")
                k += 1
                if depth == 0:
                    break
            if k < len(stmt) and re.match(r"[A-Za-z_]", stmt[k][0]):
                stmt = stmt[k:]
                continue
        if stmt and stmt[0][0] == "[" and len(stmt) > 1 and stmt[1][0] == "[":
            k = 2
            while k < len(stmt) and not (stmt[k][0] == "]" and k + 1 < len(stmt) and stmt[k + 1][0] == "]"):
                k += 1
            stmt = stmt[k + 2:]
            continue
        return stmt


def declarator(stmt):
    """(name, line, is_static) of the function a statement declares, or None."""
    stmt = strip_prefixes(stmt)
    if not stmt or stmt[0][0] in NOT_FUNCTION:
        return None
    angle = 0
    k = 0
    while k < len(stmt):
        t = stmt[k][0]
        if t == "<":
            angle += 1
        elif t == ">":
            angle = max(0, angle - 1)
        if angle or t not in ("=", "("):
            k += 1
            continue
        if t == "=":
            return None
        if k == 0 or not re.match(r"[A-Za-z_]", stmt[k - 1][0]):
            return None
        name = stmt[k - 1][0]
        if name in ("decltype", "alignas", "__attribute__", "noexcept"):
            depth = 0
            while k < len(stmt):
                depth += (stmt[k][0] == "(") - (stmt[k][0] == ")")
                k += 1
                if depth == 0:
                    break
            continue
        before = [w for w, _ in stmt[:k - 1]]
        # A macro call or constructor-like use has no type before the name;
        # Foo::bar is defined for a declaration elsewhere.
        if not before or before[-1] in ("::", "operator", ".", "->") or name == "operator":
            return None
        if not any(re.match(r"[A-Za-z_]", w) for w in before):
            return None
        return name, stmt[k - 1][1], "static" in before
    return None


def own_functions(path):
    """[(qualified name, name, line)] of the file's own function definitions."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    found = []
    static_decls = set()
    scopes = []   # ("ns", name; None when anonymous, "" for extern "C")
    stmt = []
    skip = 0      # depth inside a body being skipped

    def at_namespace_scope():
        return all(s[0] == "ns" for s in scopes)

    def ns_path():
        return tuple(s[1] for s in scopes if s[0] == "ns" and s[1])

    for tok, line in tokens(text):
        if skip:
            if tok == "{":
                skip += 1
            elif tok == "}":
                skip -= 1
                if skip == 0:
                    stmt = []
            continue
        if tok == "{":
            words = [w for w, _ in strip_prefixes(stmt)]
            if words and words[0] == "inline":
                words = words[1:]
            if words and words[0] == "namespace" and all(re.match(r"[A-Za-z_]|::", w) for w in words[1:]):
                scopes.append(("ns", "".join(words[1:]) or None))
                stmt = []
                continue
            if words[:2] == ["extern", '""'] and len(words) == 2:
                scopes.append(("ns", ""))
                stmt = []
                continue
            d = declarator(stmt) if at_namespace_scope() else None
            if d:
                name, dline, is_static = d
                anonymous = any(s == ("ns", None) for s in scopes)
                if anonymous or is_static or (ns_path(), name) in static_decls:
                    qual = "::".join(ns_path() + (name,))
                    found.append((qual, name, dline))
            skip = 1
            continue
        if tok == "}":
            if scopes:
                scopes.pop()
            stmt = []
            continue
        if tok == ";":
            if at_namespace_scope():
                d = declarator(stmt)
                if d and d[2]:
                    static_decls.add((ns_path(), d[0]))
            stmt = []
            continue
        stmt.append((tok, line))
    return found


def groups(root):
    """{group label: [paths]} of the files compiled in batches together."""
    result = {}
    app = os.path.join(root, "app")
    if os.path.isdir(app):
        for folder in sorted(os.listdir(app)):
            top = os.path.join(app, folder)
            if not os.path.isdir(top):
                continue
            files = []
            for dirpath, dirnames, filenames in os.walk(top):
                dirnames.sort()
                files += [os.path.join(dirpath, n) for n in sorted(filenames) if n.endswith(".cpp")]
            result[f"app/{folder}"] = files
    tests = os.path.join(root, "tests")
    if os.path.isdir(tests):
        for folder in sorted(os.listdir(tests)):
            top = os.path.join(tests, folder)
            if not os.path.isdir(top):
                continue
            kinds = {"": [], "_oracle": [], "_asan": []}
            for n in sorted(os.listdir(top)):
                if not (n.startswith("test_") and n.endswith(".cpp")):
                    continue
                kind = next((k for k in ("_oracle", "_asan") if n.endswith(k + ".cpp")), "")
                kinds[kind].append(os.path.join(top, n))
            for kind, files in kinds.items():
                if files:
                    result[f"tests/{folder}{kind}"] = files
    return result


def check(root):
    faults = []
    for label, files in groups(root).items():
        first = {}   # name -> (rel path, line, qualified name)
        for path in files:
            rel = os.path.relpath(path, root)
            seen_here = set()
            for qual, name, line in own_functions(path):
                if name in seen_here:
                    continue
                seen_here.add(name)
                if name in first and first[name][0] != rel:
                    other, oline, oqual = first[name]
                    also = f" ({oqual})" if oqual != qual else ""
                    faults.append(f"{rel}:{line}: {qual} is file-local here and in {other}:{oline}{also}; "
                                  f"{label} compiles both in its batches")
                else:
                    first.setdefault(name, (rel, line, qual))
    return faults


def main():
    default = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else default
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} repeated file-local name(s)", file=sys.stderr)
        return 1
    print("file-local names: distinct within every batch group")
    return 0


if __name__ == "__main__":
    sys.exit(main())
