#!/usr/bin/env python3
"""The layer check finds what it is there for: an include that layers.txt does not allow, and
Windows code reached from a portable file. Each case builds a small tree of its own."""
import os
import tempfile
import unittest

import check_layers

TABLE = "# layer  may include\nbase\ncommand  base\napp  base command\ntools  base\n"


def tree(test, files):
    scratch = tempfile.TemporaryDirectory()
    test.addCleanup(scratch.cleanup)
    root = scratch.name
    for path, text in {"layers.txt": TABLE, **files}.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    return root


def files_with_problems(root):
    return [p.split(":")[0] for p in check_layers.check(root)[0]]


class CheckLayersTest(unittest.TestCase):
    def test_layered_tree_passes(self):
        root = tree(self, {"base/A.h": "#include <string>\n",
                           "command/B.h": '#include "base/A.h"\n',
                           "app/win/C.cpp": '#include <windows.h>\n#include "command/B.h"\n'})
        problems, edges = check_layers.check(root)
        self.assertEqual(problems, [])
        self.assertEqual(edges, {"base": set(), "command": {"base"}, "app": {"command"},
                                 "tools": set()})

    def test_include_pointing_up_is_found(self):
        root = tree(self, {"base/A.h": '#include "command/B.h"\n',
                           "command/B.h": '#include "base/A.h"\n'})
        problems = check_layers.check(root)[0]
        self.assertEqual(len(problems), 1)
        self.assertIn("base may not include command", problems[0])

    def test_folder_outside_the_table_is_refused(self):
        root = tree(self, {"command/B.h": '#include "tools/T.h"\n'})
        self.assertEqual(files_with_problems(root), ["command/B.h"])

    def test_table_naming_an_unknown_layer_is_found(self):
        root = tree(self, {"layers.txt": TABLE + "check  comand\n"})
        self.assertEqual(files_with_problems(root), ["layers.txt"])

    def test_windows_headers_in_portable_files_are_found(self):
        cases = ["<Windows.h>", "<winuser.h>", "<winsock2.h>", "<oleauto.h>", "<OleCtl.h>",
                 "<objbase.h>", "<guiddef.h>", "<shlobj.h>", "<processthreadsapi.h>"]
        for header in cases:
            with self.subTest(header):
                root = tree(self, {"base/A.h": "#include %s\n" % header})
                self.assertEqual(files_with_problems(root), ["base/A.h"])

    def test_standard_headers_pass(self):
        root = tree(self, {"base/A.h": "#include <string>\n#include <new>\n#include <cwchar>\n"
                                       "#include <string_view>\n#include <optional>\n"})
        self.assertEqual(files_with_problems(root), [])

    def test_portable_file_reaching_windows_code_is_found(self):
        root = tree(self, {"command/B.cpp": '#include "command/win/StdioFile.h"\n'})
        self.assertEqual(files_with_problems(root), ["command/B.cpp"])

    def test_windows_programs_may_use_windows_but_keep_to_their_row(self):
        root = tree(self, {"tools/T.cpp": '#include <windows.h>\n#include "base/win/W.h"\n',
                           "tools/U.cpp": '#include "app/C.h"\n'})
        self.assertEqual(files_with_problems(root), ["tools/U.cpp"])

    def test_readme_table_must_match_the_file(self):
        readme = ("| Layer | May include |\n|---|---|\n| base | nothing |\n| command | base |\n"
                  "| app | base command |\n| tools | base |\n")
        self.assertEqual(files_with_problems(tree(self, {"README.md": readme})), [])
        drifted = readme.replace("| app | base command |", "| app | base |")
        self.assertEqual(files_with_problems(tree(self, {"README.md": drifted})), ["README.md"])


if __name__ == "__main__":
    unittest.main()
