#!/usr/bin/env bash
# Runs each libFuzzer target of a build for a few seconds on a copy of its corpus.
# usage: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for src in "$root"/fuzz/fuzz_*.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  exe="$build/fuzz/$name"
  [ -x "$exe" ] || { echo "skip $name (not built)"; continue; }
  mkdir -p "$work/$name"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/$name/"
  echo "fuzz $name for ${seconds}s"
  (cd "$work" && "$exe" -max_total_time="$seconds" -print_final_stats=0 "$work/$name" >"$work/$name.log" 2>&1) || {
    tail -n 60 "$work/$name.log"
    exit 1
  }
done
