#!/usr/bin/env python3
"""End-to-end cases: the real Sarnivox.exe under Wine, against the simulated control component,
driven through its windows by UiDriver.exe. One table (cases.py); each row is one CTest test.

Usage: e2e.py --list | --case NAME --build BUILD_DIR --state FIXTURE_STATE"""
import argparse
import sys

# The modules beside this one are imported from the source tree, which stays clean.
sys.dont_write_bytecode = True

from cases import CASES  # noqa: E402
from harness import run_case  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--case")
    parser.add_argument("--build")
    parser.add_argument("--state")
    options = parser.parse_args()
    if options.list:
        # An empty table would make an empty suite that passes: refuse it, and the listing
        # that CMake reads fails the configuration.
        if not CASES:
            print("e2e.py: the case table is empty", file=sys.stderr)
            return 1
        print(";".join(case.name for case in CASES))
        return 0
    case = next((c for c in CASES if c.name == options.case), None)
    if case is None:
        print("no case %r" % options.case)
        return 2
    return run_case(case, options.build, options.state)


if __name__ == "__main__":
    sys.exit(main())
