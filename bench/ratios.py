#!/usr/bin/env python3
"""Turns a Google Benchmark JSON run into ours/glibc time ratios.

A pair is "<case>/ours" with "<case>/glibc", or "Ours<W>_<case>" with
"Glibc<W>_<case>". With repetitions, the median is used. Usage:
  bench_memory --benchmark_format=json > run.json && bench/ratios.py run.json
"""
import json
import re
import sys


def side_and_case(name):
    m = re.fullmatch(r"(.*)/(ours|glibc)", name)
    if m:
        return m.group(2), m.group(1)
    m = re.fullmatch(r"(Ours|Glibc)(W?)_(.*)", name)
    if m:
        return m.group(1).lower(), (m.group(2) + " " if m.group(2) else "") + m.group(3)
    return None, None


def main(path):
    times = {}
    for r in json.load(open(path))["benchmarks"]:
        if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
            continue
        side, case = side_and_case(r.get("run_name", r["name"]))
        if side:
            times.setdefault(case, {})[side] = r["real_time"]
    width = max((len(c) for c in times), default=0)
    for case, t in times.items():
        if "ours" in t and "glibc" in t:
            print(f"{case:<{width}}  ours {t['ours']:10.2f}  glibc {t['glibc']:10.2f}"
                  f"  ratio {t['ours'] / t['glibc']:5.2f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
