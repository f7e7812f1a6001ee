#!/usr/bin/env python3
"""Instructions per call, ours beside glibc's, from exact counts.

Runs the driver with N and 3N iterations for every case (or the cases
matching a pattern); the per-call cost is (count(3N) - count(N)) / 2N less
the same for the empty loop. An AArch64 driver (the cross build) runs under
aarch64-insns; an x86-64 driver (any host build) under valgrind's callgrind,
which counts the instructions a program executes exactly in the same way.
Usage:
  bench/insns/count.py build/aarch64/bench/insns/insns [PATTERN] [-n N]
  bench/insns/count.py build/default/bench/insns/insns [PATTERN] [-n N]
"""
import argparse
import os
import re
import subprocess
import sys

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared",
                    "tools", "aarch64-insns")
SYSROOT = os.environ.get("QEMU_SYSROOT", "/usr/aarch64-linux-gnu")

# e_machine of an ELF file: 62 x86-64, 183 AArch64.
EM_X86_64, EM_AARCH64 = 62, 183


def machine(path):
    with open(path, "rb") as f:
        header = f.read(20)
    return int.from_bytes(header[18:20], "little")


def count_aarch64(tool, driver, case, n):
    out = subprocess.run([tool, driver, case, str(n)], check=True, capture_output=True, text=True)
    return int(out.stdout.strip())


def count_callgrind(driver, case, n):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          driver, case, str(n)], check=True, capture_output=True, text=True)
    m = re.search(r"Collected : (\d+)", out.stderr)
    if not m:
        sys.exit(f"no instruction count from callgrind for {case}:\n{out.stderr}")
    return int(m.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("driver")
    p.add_argument("pattern", nargs="?", default="")
    p.add_argument("-n", type=int, default=200)
    p.add_argument("--tool", default=os.environ.get("AARCH64_INSNS", TOOL))
    a = p.parse_args()
    if machine(a.driver) == EM_AARCH64:
        count = lambda case, n: count_aarch64(a.tool, a.driver, case, n)
        lister = ["qemu-aarch64", "-L", SYSROOT, a.driver, "--list"]
    else:
        count = lambda case, n: count_callgrind(a.driver, case, n)
        lister = [a.driver, "--list"]

    def per_call(case):
        return (count(case, 3 * a.n) - count(case, a.n)) / (2 * a.n)

    cases = subprocess.run(lister, check=True, capture_output=True, text=True).stdout.splitlines()
    empty = per_call("empty")
    costs = {}
    for case in cases:
        if case != "empty" and re.search(a.pattern, case):
            costs[case] = per_call(case) - empty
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
