#!/usr/bin/env python3
"""Instructions per call on AArch64, ours beside glibc's, from exact counts.

Runs the cross-built driver under aarch64-insns with N and 3N iterations for
every case (or the cases matching a pattern); the per-call cost is
(count(3N) - count(N)) / 2N less the same for the empty loop. Usage:
  bench/insns/count.py build/aarch64/bench/insns/insns [PATTERN] [-n N]
"""
import argparse
import os
import re
import subprocess
import sys

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "tools", "aarch64-insns")


def count(tool, driver, case, n):
    out = subprocess.run([tool, driver, case, str(n)], check=True, capture_output=True, text=True)
    return int(out.stdout.strip())


def per_call(tool, driver, case, n):
    return (count(tool, driver, case, 3 * n) - count(tool, driver, case, n)) / (2 * n)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("driver")
    p.add_argument("pattern", nargs="?", default="")
    p.add_argument("-n", type=int, default=200)
    p.add_argument("--tool", default=os.environ.get("AARCH64_INSNS", TOOL))
    a = p.parse_args()
    cases = subprocess.run(["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu", a.driver, "--list"],
                           check=True, capture_output=True, text=True).stdout.splitlines()
    empty = per_call(a.tool, a.driver, "empty", a.n)
    costs = {}
    for case in cases:
        if case != "empty" and re.search(a.pattern, case):
            costs[case] = per_call(a.tool, a.driver, case, a.n) - empty
    pairs = {}
    for case, c in costs.items():
        m = re.fullmatch(r"(.*)/(ours|glibc)", case)
        if m:
            pairs.setdefault(m.group(1), {})[m.group(2)] = c
        else:
            print(f"{case:<40} {c:10.1f} instructions")
    width = max((len(k) for k in pairs), default=0)
    for case, t in sorted(pairs.items()):
        if "ours" in t and "glibc" in t:
            print(f"{case:<{width}}  ours {t['ours']:8.1f}  glibc {t['glibc']:8.1f}"
                  f"  ratio {t['ours'] / t['glibc']:5.2f}  (instructions per call)")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
