#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, one after another, each on a
# scratch copy of its seed corpus (the seeds in the tree stay as they are).
# Usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
# A failure prints the log and the input; BUILD_DIR/fuzz/fuzz_TARGET FILE
# runs one saved input again.
set -euo pipefail
build=${1:?build directory, e.g. build/fuzz}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(memory fast_paths string_copy string_concat tokenize
                                    output_narrow output_wide scan_narrow scan_wide scan_file)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
  dict=()
  case $t in
    output_*) dict=(-dict="$here/output.dict") ;;
    scan_*) dict=(-dict="$here/scan.dict") ;;
  esac
  mkdir -p "$scratch/$t"
  cp "$here/corpus/$t/"* "$scratch/$t/" 2>/dev/null || true
  echo "=== fuzz $t (${seconds}s)"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$scratch/" "${dict[@]}" "$scratch/$t" \
      > "$scratch/$t.log" 2>&1; then
    echo "=== FAILED: fuzz $t"
    tail -n 60 "$scratch/$t.log"
    for a in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
      [ -f "$a" ] && { echo "--- $a"; od -A x -t x1z "$a" | head -20; }
    done
    rm -f "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$scratch/$t.log" || true
  fi
done
exit $status
