#!/usr/bin/env python3
"""The file-local name check on a small tree of its own (fixture/): it must
fail on the tree's one pair, brush.cpp's nearest(float) and canvas.cpp's
Paint::nearest(double), naming both files, and pass once one is renamed;
each other kind of pair is then put on its own into the corrected tree."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-local-names.py")
FIXTURE = os.path.join(HERE, "fixture")


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


def replace_in(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, f"{old!r} not in {path}"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new))


def append_to(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "a", encoding="utf-8") as f:
        f.write(text)


class LocalNameCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="localnames")
        self.root = os.path.join(self.tmp, "tree")
        shutil.copytree(FIXTURE, self.root)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def correct(self):
        replace_in(os.path.join(self.root, "app", "paint", "canvas.cpp"), "nearest(", "nearestSide(")

    def fresh_corrected(self):
        shutil.rmtree(self.root)
        shutil.copytree(FIXTURE, self.root)
        self.correct()

    def test_fixture_fails_naming_both_files(self):
        code, lines = run_check(FIXTURE)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "app/paint/canvas.cpp:7: Paint::nearest is file-local here and in app/paint/brush.cpp:5 (nearest); "
            "app/paint compiles both in its batches",
        ])

    def test_corrected_fixture_passes(self):
        self.correct()
        code, lines = run_check(self.root)
        self.assertEqual(code, 0, lines)

    def test_each_pair_alone_in_the_corrected_tree(self):
        cases = [
            # (file, text, other file, text, the fault expected)
            ("app/tool/a.cpp", "static void say() {}\n",
             "app/tool/b.cpp", "namespace {\nvoid say(int) {}\n}\n",
             "app/tool/b.cpp:2: say is file-local here and in app/tool/a.cpp:1; app/tool compiles both in its batches"),
            # A sub-folder's files are batched with the folder's.
            ("app/paint/sub/stroke.cpp", "namespace {\n[[nodiscard]] constexpr int width(int v) { return v; }\n}\n",
             "app/paint/stroke.cpp", "static inline double width(double v)\n{\n    return v;\n}\n",
             "app/paint/sub/stroke.cpp:2: width is file-local here and in app/paint/stroke.cpp:1; "
             "app/paint compiles both in its batches"),
            ("app/tool/a.cpp", "namespace {\ntemplate <typename T, int N = 2>\nT clampTo(T v) { return v; }\n}\n",
             "app/tool/b.cpp", "namespace Tool::Sub {\nnamespace {\nint clampTo(int v) { return v; }\n}\n}\n",
             "app/tool/b.cpp:3: Tool::Sub::clampTo is file-local here and in app/tool/a.cpp:3 (clampTo); "
             "app/tool compiles both in its batches"),
            # A macro call without a semicolon before the namespace.
            ("app/tool/a.cpp", "Q_DECLARE_METATYPE(int)\nnamespace {\nint hidden() { return 0; }\n}\n",
             "app/tool/b.cpp", "static int hidden(int v) { return v; }\n",
             "app/tool/b.cpp:1: hidden is file-local here and in app/tool/a.cpp:3; app/tool compiles both in its batches"),
            # Declared static first, defined later without the word.
            ("app/tool/a.cpp", "namespace Tool {\nstatic int count(int);\nint count(int v) { return v; }\n}\n",
             "app/tool/b.cpp", "namespace {\nstd::function<void(int)> count() { return {}; }\n}\n",
             "app/tool/b.cpp:2: count is file-local here and in app/tool/a.cpp:3 (Tool::count); "
             "app/tool compiles both in its batches"),
            # Three files: each later one is named with the first.
            ("tests/paint/test_canvas.cpp", "namespace {\nint plane(int side) { return side; }\n}\n",
             "tests/paint/test_stroke.cpp", "static int plane() { return 0; }\n",
             ["tests/paint/test_canvas.cpp:2: plane is file-local here and in tests/paint/test_brush.cpp:2; "
              "tests/paint compiles both in its batches",
              "tests/paint/test_stroke.cpp:1: plane is file-local here and in tests/paint/test_brush.cpp:2; "
              "tests/paint compiles both in its batches"]),
            ("tests/paint/test_canvas_oracle.cpp", "namespace {\n/* one */ int level() { return 1; }\n}\n",
             "tests/paint/test_stroke_oracle.cpp", "namespace {\nint level(int v) { return v; }\n}\n",
             "tests/paint/test_stroke_oracle.cpp:2: level is file-local here and in "
             "tests/paint/test_canvas_oracle.cpp:2; tests/paint_oracle compiles both in its batches"),
        ]
        for path, text, other, other_text, faults in cases:
            with self.subTest(path=path, other=other):
                self.fresh_corrected()
                append_to(os.path.join(self.root, path), text)
                append_to(os.path.join(self.root, other), other_text)
                code, lines = run_check(self.root)
                self.assertEqual(code, 1)
                self.assertEqual(lines, faults if isinstance(faults, list) else [faults])

    def test_names_that_share_no_batch_pass(self):
        cases = [
            # Another folder, another kind of test program, a header, a
            # member, a declaration without the word static, text in a
            # comment or a string, a call of the name, a macro's test body.
            ("app/tool/a.cpp", "namespace {\nint shade(int v) { return v; }\n}\n"),
            ("tests/paint/test_canvas_asan.cpp", "namespace {\nint plane(int v) { return v; }\n}\n"),
            ("app/paint/shades.h", "namespace {\ninline int shade(int v) { return v; }\n}\n"),
            ("app/paint/stroke.cpp", "struct Stroke { static int shade(int v) { return v; } };\n"
             "int Stroke2::shade(int v) { return v; }\nint shade(long v) { return int(v); }\n"),
            ("app/paint/stroke.cpp", '// static int shade() {}\nconst char* s = "static int shade() {}";\n'
             "static int width = shade(2);\nTEST(Paint, Shade) { shade(1); }\n"),
        ]
        for path, text in cases:
            with self.subTest(path=path, text=text):
                self.fresh_corrected()
                append_to(os.path.join(self.root, path), text)
                code, lines = run_check(self.root)
                self.assertEqual(code, 0, lines)


if __name__ == "__main__":
    unittest.main()
