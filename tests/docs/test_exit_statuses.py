#!/usr/bin/env python3
"""The exit-status check finds a document that drifts from the enumeration: a changed meaning,
a missing or renumbered code, a second table. Each case builds a small tree of its own."""
import os
import tempfile
import unittest

import exit_statuses

HEADER = r"""enum class RunOutcome : uint8_t {
  Completed = 0,
  StopFailed = 12,
  OutOfMemory = 15,
};

constexpr const char* ExitStatusMeaning(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return "the command was carried out";
    case RunOutcome::StopFailed:
      return "stopping "
             "NetMeeting failed";
    case RunOutcome::OutOfMemory:
      return "memory ran out";
  }
  return nullptr;
}
"""
TABLE = """| Code | Meaning |
|---|---|
| 0 | the command was carried out |
| 12 | stopping NetMeeting failed |
| 15 | memory ran out (for example, a line too long) |
"""


def tree(test, readme=TABLE, guide=TABLE):
    scratch = tempfile.TemporaryDirectory()
    test.addCleanup(scratch.cleanup)
    root = scratch.name
    files = {"failure/RunOutcome.h": HEADER, "README.md": "# X\n\n" + readme + "\nmore\n",
             "docs/deploying.md": guide}
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    return root


class ExitStatusesTest(unittest.TestCase):
    def test_agreeing_documents_pass(self):
        self.assertEqual(exit_statuses.check(tree(self)), [])

    def test_meanings_are_read_from_the_source_with_literals_joined(self):
        root = tree(self)
        self.assertEqual(exit_statuses.source_table(root),
                         {0: "the command was carried out", 12: "stopping NetMeeting failed",
                          15: "memory ran out"})

    def test_drifting_documents_are_found(self):
        cases = {
            "changed meaning": TABLE.replace("stopping NetMeeting failed", "stop failed"),
            "renumbered code": TABLE.replace("| 12 |", "| 13 |"),
            "missing code": TABLE.replace("| 15 | memory ran out (for example, a line too long) |\n",
                                          ""),
            "added code": TABLE + "| 16 | something else |\n",
            "text after the meaning that is not an example": TABLE.replace(
                "| 0 | the command was carried out |", "| 0 | the command was carried out or not |"),
            "a second table": TABLE + "\n" + TABLE,
            "no table": "nothing here\n",
        }
        for reason, guide in cases.items():
            with self.subTest(reason):
                problems = exit_statuses.check(tree(self, guide=guide))
                self.assertTrue(problems)
                self.assertTrue(all(p.startswith("docs/deploying.md") for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
