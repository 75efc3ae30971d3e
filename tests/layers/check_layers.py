#!/usr/bin/env python3
"""Checks the program's includes against layers.txt: a file may include from its own folder and
from the folders its layer's row names, nothing else; and no portable file (outside a win/
folder) includes a Windows header or Windows code. Usage: check_layers.py ROOT"""
import os
import re
import sys

# Any header of the Windows SDK that a portable file could reach for: the win*.h and ole*.h
# families and the COM and shell headers named otherwise.
WINDOWS_HEADER = re.compile(
    r'#\s*include\s*<(win\w*|ole\w*|obj\w*|guiddef|unknwn|wtypes\w*|combaseapi|rpc\w*|'
    r'shellapi|shlobj\w*|shlwapi|commctrl|commdlg|mmsystem|nt\w*|\w+api)\.h>', re.I)
PROJECT_INCLUDE = re.compile(r'#\s*include\s*"([^"/]+)/([^"]+)"')
# Rows of programs that exist only for Windows: their includes obey the table, but every file
# of theirs may use Windows.
WINDOWS_ONLY = {"tools"}


def read_table(root):
    """layers.txt: one row a layer, then the folders it may include."""
    allowed = {}
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                allowed[fields[0]] = set(fields[1:])
    return allowed


def readme_table(root):
    """The README's table of layers, in the same form as read_table's, or None without one."""
    rows = None
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        for line in f:
            if re.match(r"^\|\s*Layer\s*\|\s*May include\s*\|", line):
                rows = {}
            elif rows is not None:
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                if len(cells) != 2 or set(cells[0]) <= {"-"}:
                    if rows:
                        break
                    continue
                rows[cells[0]] = set() if cells[1] == "nothing" else set(cells[1].split())
    return rows


def sources(root, folder):
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(directory, name)


def check(root):
    """Returns the problems found and the edges seen, folder to the folders it includes."""
    allowed = read_table(root)
    problems = []
    edges = {layer: set() for layer in allowed}
    for layer, may_include in allowed.items():
        unknown = sorted(may_include - set(allowed))
        if unknown:
            problems.append("layers.txt: %s names no layer %s" % (layer, ", ".join(unknown)))
        for path in sources(root, layer):
            relative = os.path.relpath(path, root)
            portable = layer not in WINDOWS_ONLY and "/win/" not in "/" + relative
            for number, line in enumerate(open(path, encoding="utf-8"), 1):
                where = "%s:%d" % (relative, number)
                if portable and WINDOWS_HEADER.search(line):
                    problems.append("%s: a portable file includes a Windows header" % where)
                match = PROJECT_INCLUDE.search(line)
                if not match:
                    continue
                target, rest = match.groups()
                if portable and (rest.startswith("win/") or "/win/" in rest):
                    problems.append("%s: a portable file includes Windows code" % where)
                if target == layer:
                    continue
                edges[layer].add(target)
                if target not in may_include:
                    problems.append("%s: %s may not include %s (layers.txt)" % (where, layer, target))
    if os.path.exists(os.path.join(root, "README.md")) and readme_table(root) != allowed:
        problems.append("README.md: its table of layers differs from layers.txt")
    return problems, edges


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    problems, edges = check(root)
    for layer in sorted(edges):
        print("%-9s -> %s" % (layer, ", ".join(sorted(edges[layer])) or "(leaf)"))
    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
