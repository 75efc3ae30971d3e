#!/usr/bin/env python3
"""The exit statuses have one source, failure/RunOutcome.h: the enumeration gives the numbers and
ExitStatusMeaning the meanings. This reads them from there for tools/run.sh, and checks that the
README's table and the guide's say the same.

Usage: exit_statuses.py ROOT check        compare the documents' tables with the source
       exit_statuses.py ROOT meaning CODE print one code's meaning (nothing for an unknown code)"""
import os
import re
import sys

ENUMERATOR = re.compile(r"^\s*(\w+)\s*=\s*(\d+),")
# `case RunOutcome::Name: return "..." "...";`, adjacent literals joined as C++ joins them.
MEANING = re.compile(r'case\s+RunOutcome::(\w+):\s*return\s*((?:"(?:[^"\\]|\\.)*"\s*)+);')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
TABLE_ROW = re.compile(r"^\|\s*(\d+)\s*\|\s*(.+?)\s*\|\s*$")
DOCUMENTS = ["README.md", "docs/deploying.md"]


def source_table(root):
    """{code: meaning} from the enumeration and ExitStatusMeaning."""
    with open(os.path.join(root, "failure", "RunOutcome.h"), encoding="utf-8") as f:
        text = f.read()
    enumeration = text[text.find("enum class RunOutcome"):]
    enumeration = enumeration[:enumeration.find("};")]
    numbers = {}
    for line in enumeration.splitlines():
        match = ENUMERATOR.match(line)
        if match:
            numbers[match.group(1)] = int(match.group(2))
    table = {}
    for name, literals in MEANING.findall(text):
        if name in numbers:
            table[numbers[name]] = re.sub(r"\\(.)", r"\1", "".join(LITERAL.findall(literals)))
    return table


def document_table(path):
    """{code: meaning} from the table that follows the header `| Code | Meaning |`."""
    table = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    starts = [i for i, line in enumerate(lines) if re.match(r"^\|\s*Code\s*\|\s*Meaning\s*\|", line)]
    if len(starts) != 1:
        return None
    for line in lines[starts[0] + 2:]:
        match = TABLE_ROW.match(line)
        if not match:
            break
        table[int(match.group(1))] = match.group(2)
    return table


def agrees(documented, meaning):
    # A document may add an example in parentheses after the meaning.
    return documented == meaning or documented.startswith(meaning + " (") and documented.endswith(")")


def check(root):
    problems = []
    source = source_table(root)
    if len(source) < 2:
        return ["failure/RunOutcome.h: no exit statuses found"]
    for name in DOCUMENTS:
        documented = document_table(os.path.join(root, name))
        if documented is None:
            problems.append("%s: not exactly one table headed | Code | Meaning |" % name)
            continue
        if sorted(documented) != sorted(source):
            problems.append("%s: codes %s, but RunOutcome has %s" % (
                name, sorted(documented), sorted(source)))
        for code in sorted(set(documented) & set(source)):
            if not agrees(documented[code], source[code]):
                problems.append("%s: %d is %r, but RunOutcome says %r" % (
                    name, code, documented[code], source[code]))
    return problems


def main():
    root, action = sys.argv[1], sys.argv[2]
    if action == "meaning":
        meaning = source_table(root).get(int(sys.argv[3]))
        if meaning:
            print(meaning)
        return 0
    problems = check(root)
    for problem in problems:
        print("FAIL " + problem)
    if not problems:
        print("%d exit statuses, the same in %s" % (len(source_table(root)), ", ".join(DOCUMENTS)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
