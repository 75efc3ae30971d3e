#!/usr/bin/env python3
"""The two converters agree: every byte, every pair from 0x80 up, a letter before each upper byte
and a table of longer strings, through iconv natively and MultiByteToWideChar under Wine, for
each ANSI code page. A difference in the text, the lead bytes or the undefined characters fails.
Code page 932 runs again in Wine's Japanese locale: an explicit code page does not depend on it.

Usage: code_page_agreement.py --native PROBE --windows PROBE.EXE --state FIXTURE_STATE"""
import argparse
import subprocess
import sys

from wine_run import run_under_wine

CODE_PAGES = ["874", "932", "936", "949", "950", "1250", "1251", "1252", "1253", "1254", "1255",
              "1256", "1257", "1258"]


def by_code_page(output):
    pages, current = {}, None
    for line in output.decode("ascii").splitlines():
        if line.startswith("code page "):
            current = line.split()[2].rstrip(",")
            pages[current] = []
        pages[current].append(line)
    return pages


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--state", required=True)
    options = parser.parse_args()

    native = subprocess.run([options.native, *CODE_PAGES], stdout=subprocess.PIPE, check=True,
                            timeout=600).stdout
    status, windows, err = run_under_wine(options.windows, CODE_PAGES, options.state)
    if status != 0:
        print("CodePageProbe.exe ended with %d: %s" % (status, err.decode(errors="replace")))
        return 1
    native_pages, windows_pages = by_code_page(native), by_code_page(windows)
    failed = sorted(set(CODE_PAGES) - set(windows_pages)) + sorted(set(CODE_PAGES) -
                                                                 set(native_pages))
    for page in failed:
        print("FAIL code page %s missing from a probe's output" % page)
    for page in CODE_PAGES:
        ours, theirs = native_pages.get(page, []), windows_pages.get(page, [])
        differences = [(a, b) for a, b in zip(ours, theirs) if a != b]
        if len(ours) != len(theirs) or differences or len(ours) < 33000:
            failed.append(page)
            print("FAIL code page %s: %d lines natively, %d under Wine, %d differ" % (
                page, len(ours), len(theirs), len(differences)))
            for a, b in differences[:10]:
                print("  native:  %s\n  windows: %s" % (a, b))
        else:
            undefined = sum("u" in line.split("|")[1] for line in ours[1:])
            print("code page %s: %d strings agree, %d of them with undefined characters" % (
                page, len(ours) - 1, undefined))

    # The host locale decides Wine's ANSI code page, not what an explicit code page converts.
    status, japanese, _ = run_under_wine(options.windows, ["932"], options.state,
                                         locale="ja_JP.UTF-8")
    if status != 0 or by_code_page(japanese).get("932") != windows_pages.get("932"):
        failed.append("932 in ja_JP.UTF-8")
        print("FAIL code page 932 converts otherwise when Wine runs in ja_JP.UTF-8")
    else:
        print("code page 932: the same in LC_ALL=ja_JP.UTF-8 as in C.UTF-8")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
