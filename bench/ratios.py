#!/usr/bin/env python3
"""Turns a Google Benchmark JSON run into ours/glibc time ratios.

A pair is "<case>/ours" with "<case>/glibc", or "Ours<W>_<case>" with
"Glibc<W>_<case>". With repetitions, the median is used. Both times are printed per call, in
glibc's unit (Google Benchmark's time_unit), beside their ratio. Usage:
  bench_memory --benchmark_format=json > run.json && bench/ratios.py run.json
"""
import json
import re
import sys


# Google Benchmark's time units, in nanoseconds.
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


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
            times.setdefault(case, {})[side] = (r["real_time"], r.get("time_unit", "ns"))
    width = max((len(c) for c in times), default=0)
    print(f"{'case':<{width}}  {'ours':>13}  {'glibc':>13}  ours/glibc (real time per call)")
    for case, t in times.items():
        if "ours" in t and "glibc" in t:
            (ours, unit), (glibc, glibc_unit) = t["ours"], t["glibc"]
            ours *= SCALE[unit] / SCALE[glibc_unit]  # both in glibc's unit
            print(f"{case:<{width}}  {ours:10.2f} {glibc_unit:<2}  {glibc:10.2f} {glibc_unit:<2}"
                  f"  {ours / glibc:5.2f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
