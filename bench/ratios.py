#!/usr/bin/env python3
"""Turns a Google Benchmark JSON run into ours/glibc time ratios.

Benchmarks come in pairs named "<case>/ours" and "<case>/glibc". Usage:
  bench_memory --benchmark_format=json > run.json && bench/ratios.py run.json
"""
import json
import sys


def main(path):
    runs = json.load(open(path))["benchmarks"]
    times = {}
    for r in runs:
        if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
            continue
        name = r.get("run_name", r["name"])
        times[name] = r["real_time"]
    width = max((len(n) for n in times), default=0)
    for name, ours in times.items():
        if not name.endswith("/ours"):
            continue
        case = name[: -len("/ours")]
        glibc = times.get(case + "/glibc")
        if glibc:
            print(f"{case:<{width}}  ours {ours:9.2f}  glibc {glibc:9.2f}  ratio {ours / glibc:5.2f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
