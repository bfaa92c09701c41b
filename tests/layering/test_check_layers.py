#!/usr/bin/env python3
"""The layering check on a small tree of its own (fixture/): it must fail on
the tree's one upward include and its one cycle, naming file and line, and
pass once both are corrected; each other kind of fault is then put back on
its own into the corrected tree."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-layers.py")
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


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="layering")
        self.root = os.path.join(self.tmp, "tree")
        shutil.copytree(FIXTURE, self.root)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def correct(self):
        # tool no longer declares paint; prefs.cpp no longer reaches the shell.
        replace_in(os.path.join(self.root, "app", "layers.cmake"),
                   "USES base settings paint)", "USES base settings)")
        replace_in(os.path.join(self.root, "app", "settings", "prefs.cpp"),
                   '#include "shell/window.h"\n', "")

    def test_fixture_fails_on_its_include_and_its_cycle(self):
        code, lines = run_check(FIXTURE)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "app/layers.cmake:6: the declared uses form a cycle: paint -> tool -> paint",
            'app/settings/prefs.cpp:4: settings includes "shell/window.h"; settings may use base',
        ])

    def test_corrected_fixture_passes(self):
        self.correct()
        code, lines = run_check(self.root)
        self.assertEqual(code, 0, lines)

    def test_each_fault_alone_in_the_corrected_tree(self):
        cases = [
            # (file, text appended, the one fault expected)
            ("app/tool/widgets/chart.h", '#include "shell/window.h"\n',
             'app/tool/widgets/chart.h:3: tool includes "shell/window.h"; tool may use base settings'),
            ("app/tool/tool.ui", "<header>paint/brush.h</header>\n",
             'app/tool/tool.ui:12: tool includes "paint/brush.h"; tool may use base settings'),
            ("app/main.cpp", '#include "tool/tool.h"\n',
             'app/main.cpp:3: main.cpp includes "tool/tool.h"; main.cpp may use shell'),
            # A folder is the first path part even when the file is missing.
            ("app/base/text.h", '#include "settings/missing.h"\n',
             'app/base/text.h:3: base includes "settings/missing.h"; base may use no other folder'),
            ("app/extra/extra.h", "#pragma once\n",
             "app/extra: folder has no kor_subsystem declaration in app/layers.cmake"),
            ("app/layers.cmake", "kor_subsystem(later USES base stage)\n",
             "app/layers.cmake:9: later uses stage, which is not declared"),
        ]
        for path, text, fault in cases:
            with self.subTest(path=path, text=text):
                shutil.rmtree(self.root)
                shutil.copytree(FIXTURE, self.root)
                self.correct()
                append_to(os.path.join(self.root, path), text)
                code, lines = run_check(self.root)
                self.assertEqual(code, 1)
                self.assertEqual(lines, [fault])

    def test_every_form_of_an_upward_include(self):
        # The shell's header reached from settings as the compiler would find
        # it: bracketed, through "." and "..", past a comment, from an inline
        # part and from a form.
        shell = "settings may use base"
        cases = [
            # (file, text appended, the one fault expected)
            ("app/settings/prefs.h", "#include <shell/window.h>\n",
             f"app/settings/prefs.h:2: settings includes <shell/window.h>; {shell}"),
            ("app/settings/prefs.h", '#include "../shell/window.h"\n',
             f'app/settings/prefs.h:2: settings includes "../shell/window.h" (app/shell/window.h); {shell}'),
            ("app/settings/prefs.h", '#include "./shell/window.h"\n',
             f'app/settings/prefs.h:2: settings includes "./shell/window.h" (app/shell/window.h); {shell}'),
            ("app/settings/prefs.h", '#include "base/../shell/window.h"\n',
             f'app/settings/prefs.h:2: settings includes "base/../shell/window.h" (app/shell/window.h); {shell}'),
            ("app/settings/prefs.h", '#include /* note */ "shell/window.h"\n',
             f'app/settings/prefs.h:2: settings includes "shell/window.h"; {shell}'),
            ("app/settings/prefs.h", '# include /* a\n note */ <shell/window.h> // b\n',
             f"app/settings/prefs.h:2: settings includes <shell/window.h>; {shell}"),
            ("app/settings/prefs.h", '#include \\\n  "shell/window.h"\n',
             f'app/settings/prefs.h:2: settings includes "shell/window.h"; {shell}'),
            ("app/tool/tool.ui", "<header>../shell/window.h</header>\n",
             'app/tool/tool.ui:12: tool includes "../shell/window.h" (app/shell/window.h); '
             "tool may use base settings"),
        ] + [
            (f"app/settings/part{ending}", '#include "shell/window.h"\n',
             f'app/settings/part{ending}:1: settings includes "shell/window.h"; {shell}')
            for ending in (".h", ".hpp", ".hh", ".inl", ".ipp", ".tpp", ".c", ".cc", ".cpp", ".cxx")
        ]
        for path, text, fault in cases:
            with self.subTest(path=path, text=text):
                shutil.rmtree(self.root)
                shutil.copytree(FIXTURE, self.root)
                self.correct()
                append_to(os.path.join(self.root, path), text)
                code, lines = run_check(self.root)
                self.assertEqual(code, 1)
                self.assertEqual(lines, [fault])

    def test_quoted_includes_that_are_no_folder_pass(self):
        # Same-folder names without a path, platform headers that share a
        # folder's name, and system headers are open to every folder.
        self.correct()
        append_to(os.path.join(self.root, "app", "base", "text.h"),
                  '#include "text.h"\n#include "settings/settingsstore.h"\n#include <QWidget>\n')
        code, lines = run_check(self.root)
        self.assertEqual(code, 0, lines)

    def test_own_and_commented_includes_pass(self):
        # A path back into the file's own folder, standard headers, and
        # includes that stand in comments or strings.
        self.correct()
        append_to(os.path.join(self.root, "app", "settings", "prefs.cpp"),
                  '#include "../settings/prefs.h"\n#include <vector>\n#include <sys/stat.h>\n'
                  '// #include "shell/window.h"\n/*\n#include "shell/window.h"\n*/\n'
                  'const char* s = "/*"; int k = 1\'000;\n#include "./prefs.h"\n')
        append_to(os.path.join(self.root, "app", "tool", "tool.ui"),
                  "<!-- <header>shell/window.h</header> -->\n")
        code, lines = run_check(self.root)
        self.assertEqual(code, 0, lines)


if __name__ == "__main__":
    unittest.main()
