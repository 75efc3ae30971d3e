#!/usr/bin/env python3
"""Checking a folder of command files natively against reading the same bytes: sarnivox-check
(text and --json) over N files, and cat over the same files, each run in one process with all
the names on its command line and its output thrown away. Prints the medians and the ratios.

Usage: check_folder_bench.py [--checker build/bench/sarnivox-check] [--files 10000] [--runs 7]"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def make_files(folder, count):
    """Start records, automatic starts and stops in the mix administrators keep, each with
    values of its own, and one file in ten with a trap (line 2 yes, a BOM, UTF-8 text)."""
    names = []
    for i in range(count):
        kind = i % 10
        values = ["Desk %d" % i, "desk%d@example.org" % i, " Floor %d " % (i % 40),
                  "Building %c" % (65 + i % 26), "+1 555 %04d" % i]
        if kind < 5:
            body = ["start", "0"] + values
        elif kind < 8:
            body = ["start", "1"] + values
        elif kind == 8:
            body = ["stop"]
        else:
            body = ["start", "yes"] + values[:2] + ["Caf\u00e9 %d" % i] + values[3:]
        data = "".join(line + "\r\n" for line in body).encode("utf-8")
        if kind == 9 and i % 20 == 19:
            data = b"\xef\xbb\xbf" + data
        name = os.path.join(folder, "site%05d.txt" % i)
        with open(name, "wb") as f:
            f.write(data)
        names.append(name)
    return names


def timed(command):
    started = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", default=os.path.join(ROOT, "build", "bench", "sarnivox-check"))
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=7)
    options = parser.parse_args()
    if not os.access(options.checker, os.X_OK):
        print("no checker at %s (cmake --preset bench && cmake --build --preset bench "
              "--target sarnivox-check)" % options.checker)
        return 2
    folder = tempfile.mkdtemp(prefix="sarnivox-check-bench.")
    try:
        names = make_files(folder, options.files)
        size = sum(os.path.getsize(n) for n in names)
        commands = {
            "cat": ["cat", *names],
            "sarnivox-check": [options.checker, "--codepage", "1252", *names],
            "sarnivox-check --json": [options.checker, "--json", "--codepage", "1252", *names],
        }
        status = subprocess.run(commands["sarnivox-check"], stdout=subprocess.DEVNULL,
                                check=False).returncode
        if status not in (0, 1):
            print("sarnivox-check ended with %d on the files" % status)
            return 1
        for command in commands.values():  # warm the page cache and the binaries
            timed(command)
        samples = {name: [] for name in commands}
        for _ in range(options.runs):
            for name, command in commands.items():  # interleaved, so load drifts hit all alike
                samples[name].append(timed(command))
        print("%d files, %d bytes, %d runs each (median, min, max in ms):" % (
            len(names), size, options.runs))
        medians = {}
        for name, times in samples.items():
            medians[name] = statistics.median(times)
            print("  %-22s %8.1f %8.1f %8.1f" % (name, medians[name] * 1000, min(times) * 1000,
                                                 max(times) * 1000))
        for name in ("sarnivox-check", "sarnivox-check --json"):
            print("ratio %s / cat: %.2f (goal: under 2)" % (name, medians[name] / medians["cat"]))
        return 0
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main())
