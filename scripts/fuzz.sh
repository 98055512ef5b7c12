#!/usr/bin/env bash
# Runs each libFuzzer target of a build on its corpus and reports, per target, the
# edges covered (cov), the features (ft) and the executions.
#
# usage: scripts/fuzz.sh BUILD_DIR [SECONDS]        a short run per target on a copy of
#                                                   its seeds (default 5 s; ./test.sh)
#        scripts/fuzz.sh --long BUILD_DIR [MINUTES] a long run per target (default 5 min)
#                                                   on BUILD_DIR/fuzz-corpus/NAME, which
#                                                   keeps growing from run to run; inputs
#                                                   that fail are kept in
#                                                   BUILD_DIR/fuzz-findings/
set -euo pipefail
long=0
if [ "${1:-}" = "--long" ]; then
  long=1
  shift
fi
build=$(cd "$1" && pwd)
if [ "$long" = 1 ]; then
  seconds=$(( ${2:-5} * 60 ))
else
  seconds=${2:-5}
fi
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "NAME: cov C ft F execs E" from a libFuzzer log.
summary() {
  local name=$1 log=$2
  local last execs
  last=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED|NEW|REDUCE|pulse)' "$log" | tail -n 1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-20s cov %-6s ft %-6s execs %s\n' "$name" \
    "$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")" \
    "$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")" "${execs:-?}"
}

# Every target of fuzz/ runs: one that was not built (a build without TOVEK_FUZZ or
# without clang) fails the run instead of being left out.
shopt -s nullglob
sources=("$root"/fuzz/fuzz_*.cpp)
[ ${#sources[@]} -gt 0 ] || { echo "fuzz: no fuzz/fuzz_*.cpp" >&2; exit 1; }
for src in "${sources[@]}"; do
  name=$(basename "$src" .cpp)
  exe="$build/fuzz/$name"
  [ -x "$exe" ] || {
    echo "fuzz: $exe not built (configure with clang and -DTOVEK_FUZZ=ON)" >&2
    exit 1
  }
  if [ "$long" = 1 ]; then
    corpus="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name"
    mkdir -p "$corpus" "$findings"
    [ -d "$root/fuzz/corpus/$name" ] && cp -rn "$root/fuzz/corpus/$name/." "$corpus/"
    extra=(-timeout=10 "-artifact_prefix=$findings/")
  else
    corpus="$work/$name"
    mkdir -p "$corpus"
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$corpus/"
    extra=()
  fi
  echo "fuzz $name for ${seconds}s"
  log="$work/$name.log"
  (cd "$work" && "$exe" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
    "$corpus" >"$log" 2>&1) || {
    tail -n 60 "$log"
    exit 1
  }
  summary "$name" "$log"
done
