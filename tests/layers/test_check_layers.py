#!/usr/bin/env python3
"""The layer check finds what it is there for: a cycle between folders, and Windows code reached
from a portable file. Each case builds a small tree of its own."""
import os
import tempfile
import unittest

import check_layers


def tree(test, files):
    scratch = tempfile.TemporaryDirectory()
    test.addCleanup(scratch.cleanup)
    root = scratch.name
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    return root


class CheckLayersTest(unittest.TestCase):
    def test_layered_tree_passes(self):
        root = tree(self, {"core/A.h": "#include <string>\n",
                     "command/B.h": '#include "core/A.h"\n',
                     "app/win/C.cpp": '#include <windows.h>\n#include "command/B.h"\n'})
        self.assertEqual(check_layers.check(root)[0], [])

    def test_cycle_through_a_third_folder_is_found(self):
        root = tree(self, {"core/A.h": '#include "app/C.h"\n',
                     "command/B.h": '#include "core/A.h"\n',
                     "app/C.h": '#include "command/B.h"\n'})
        problems = check_layers.check(root)[0]
        self.assertEqual(len(problems), 1)
        self.assertIn("include cycle", problems[0])

    def test_portable_file_reaching_windows_code_is_found(self):
        root = tree(self, {"core/A.h": "#include <Windows.h>\n",
                     "command/B.cpp": '#include "framework/win/StdioFile.h"\n'})
        problems = check_layers.check(root)[0]
        self.assertEqual([p.split(":")[0] for p in problems], ["core/A.h", "command/B.cpp"])


if __name__ == "__main__":
    unittest.main()
