#!/usr/bin/python3
"""Turns Google Benchmark JSON runs into ours/glibc time ratios.

A pair is "<case>/ours" with "<case>/glibc", or "Ours<W>_<case>" with
"Glibc<W>_<case>". With repetitions, the median is used. Both times are printed per call, in
glibc's unit (Google Benchmark's time_unit), beside their ratio. Usage:
  bench_memory --benchmark_format=json > run.json && bench/ratios.py run.json
With --plot FILE (python3-matplotlib) it also draws the ratios of all runs
given, one horizontal bar per case on a log scale, grouped by family (the
benchmark program of each run), with a line at 1.0; --cases REGEX keeps the
cases that match, --title TEXT heads the picture.
"""
import argparse
import json
import os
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


def read_run(path):
    """The family (from the benchmark program's name) and {case: (ours, glibc, unit)}."""
    run = json.load(open(path))
    times = {}
    for r in run["benchmarks"]:
        if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
            continue
        side, case = side_and_case(r.get("run_name", r["name"]))
        if side:
            times.setdefault(case, {})[side] = (r["real_time"], r.get("time_unit", "ns"))
    pairs = {}
    for case, t in times.items():
        if "ours" in t and "glibc" in t:
            (ours, unit), (glibc, glibc_unit) = t["ours"], t["glibc"]
            pairs[case] = (ours * SCALE[unit] / SCALE[glibc_unit], glibc, glibc_unit)
    program = os.path.basename(run.get("context", {}).get("executable", "")) or path
    family = re.sub(r"^bench_", "", os.path.splitext(os.path.basename(program))[0])
    return family, pairs


def print_table(pairs):
    width = max((len(c) for c in pairs), default=0)
    print(f"{'case':<{width}}  {'ours':>13}  {'glibc':>13}  ours/glibc (real time per call)")
    for case, (ours, glibc, unit) in pairs.items():
        print(f"{case:<{width}}  {ours:10.2f} {unit:<2}  {glibc:10.2f} {unit:<2}"
              f"  {ours / glibc:5.2f}")


def plot(runs, path, title):
    try:
        import matplotlib
    except ImportError:
        sys.exit("ratios: --plot needs matplotlib (Debian: apt-get install python3-matplotlib)")
    matplotlib.use("Agg")  # no display needed
    import matplotlib.pyplot as plt

    # Within a family the cases of one function stand together, in the
    # order the run gave them (by size where the name ends in one).
    def function(case):
        return case.split("/")[0]

    rows = []  # (family, case, ratio), top to bottom
    for family, pairs in runs:
        order = list(dict.fromkeys(function(c) for c in pairs))
        cases = sorted(pairs, key=lambda c: order.index(function(c)))
        rows += [(family, c, pairs[c][0] / pairs[c][1]) for c in cases]
    if not rows:
        sys.exit("ratios: no ours/glibc pair to plot")
    families = list(dict.fromkeys(f for f, _, _ in rows))
    colours = plt.get_cmap("tab10")
    fig, ax = plt.subplots(figsize=(9, 1.2 + 0.19 * len(rows)))
    y = list(range(len(rows)))[::-1]
    # Each bar runs from 1.0 to the ratio: right of the line where ours is
    # slower, left where it is faster.
    ax.barh(y, [r - 1.0 for _, _, r in rows], height=0.7, left=1.0,
            color=[colours(families.index(f) % 10) for f, _, _ in rows])
    ax.set_xscale("log")
    ax.axvline(1.0, color="black", linewidth=1)
    ax.set_yticks(y, [c for _, c, _ in rows], fontsize=7)
    ax.set_ylim(-0.6, len(rows) - 0.4)
    ax.set_xlabel("ours / glibc, real time per call (log scale; below 1 is faster)")
    lo = min(r for _, _, r in rows)
    hi = max(r for _, _, r in rows)
    ax.set_xlim(min(lo, 1.0) / 1.5, max(hi, 1.0) * 1.5)
    ticks = [t for t in (0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 1, 1.5, 2, 3, 5, 10, 20)
             if min(lo, 1.0) / 1.5 <= t <= max(hi, 1.0) * 1.5]
    ax.xaxis.set_major_locator(matplotlib.ticker.FixedLocator(ticks))
    ax.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
    ax.xaxis.set_minor_locator(matplotlib.ticker.NullLocator())
    ax.grid(axis="x", linewidth=0.3, alpha=0.5)
    # Each family's block, divided from the next and named on the right.
    start = 0
    for family in families:
        n = sum(1 for f, _, _ in rows if f == family)
        top, bottom = y[start], y[start + n - 1]
        if start:
            ax.axhline(top + 0.5, color="grey", linewidth=0.6)
        ax.text(1.01, (top + bottom) / 2, family, transform=ax.get_yaxis_transform(),
                va="center", ha="left", fontsize=9, rotation=90)
        start += n
    if title:
        ax.set_title(title, fontsize=9)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    p = argparse.ArgumentParser(description="ours/glibc time ratios of Google Benchmark runs")
    p.add_argument("runs", nargs="*", default=["/dev/stdin"], help="JSON runs (default: stdin)")
    p.add_argument("--plot", metavar="FILE", help="also draw the ratios into FILE (PNG, SVG...)")
    p.add_argument("--cases", metavar="REGEX", help="plot only the cases that match")
    p.add_argument("--title", default="", help="title of the picture")
    a = p.parse_args()
    runs = []
    for path in a.runs:
        family, pairs = read_run(path)
        if len(a.runs) > 1:
            print(f"== {family}")
        print_table(pairs)
        runs.append((family, pairs))
    if a.plot:
        if a.cases:
            runs = [(f, {c: t for c, t in pairs.items() if re.search(a.cases, c)})
                    for f, pairs in runs]
        plot(runs, a.plot, a.title)


if __name__ == "__main__":
    main()
