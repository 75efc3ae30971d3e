#!/usr/bin/env python3
"""Checks the program's include structure: the folders' include arrows form no cycle, and no
portable file (outside a win/ folder) includes a Windows header. Usage: check_layers.py ROOT"""
import os
import re
import sys

PROGRAM_FOLDERS = ["core", "contract", "framework", "command", "app", "ui"]
WINDOWS_HEADERS = re.compile(r'#include\s*<(windows|objbase|oleauto|guiddef|winternl)\.h>', re.I)
PROJECT_INCLUDE = re.compile(r'#include\s*"([^"/]+)/([^"]+)"')


def sources(root, folder):
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(directory, name)


def find_cycle(edges):
    """Returns one cycle as a list of folders, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for target in sorted(edges.get(node, ())):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                cycle = visit(target, path + [target])
                if cycle:
                    return cycle
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node, [node])
            if cycle:
                return cycle
    return None


def check(root):
    problems = []
    edges = {}
    for folder in PROGRAM_FOLDERS:
        for path in sources(root, folder):
            relative = os.path.relpath(path, root)
            portable = "/win/" not in "/" + relative
            for number, line in enumerate(open(path, encoding="utf-8"), 1):
                where = "%s:%d" % (relative, number)
                if portable and WINDOWS_HEADERS.search(line):
                    problems.append("%s: a portable file includes a Windows header" % where)
                match = PROJECT_INCLUDE.search(line)
                if not match:
                    continue
                target, rest = match.groups()
                if portable and (rest.startswith("win/") or "/win/" in rest):
                    problems.append("%s: a portable file includes Windows code" % where)
                if target != folder and target in PROGRAM_FOLDERS:
                    edges.setdefault(folder, set()).add(target)
    cycle = find_cycle(edges)
    if cycle:
        problems.append("include cycle between folders: " + " -> ".join(cycle))
    return problems, edges


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    problems, edges = check(root)
    for folder in PROGRAM_FOLDERS:
        print("%-9s -> %s" % (folder, ", ".join(sorted(edges.get(folder, ()))) or "(leaf)"))
    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
