#!/usr/bin/env bash
# Start-up time of the window with a 1,000-entry vault (or ENTRIES entries) against the
# bare window with the same controls (tovek-bare-window: no key files, no settings, no
# vault), under Xvfb with openbox. The time runs from the start of the process until the window manager
# lists the window (_NET_CLIENT_LIST, watched with xprop -spy, no polling). Beside the
# wall-clock time the script reports the processor time the program had used by then
# (user + system, all threads), which other work on a busy machine does not inflate.
# The figures are medians of RUNS runs of each, taking turns.
# Usage: scripts/startup-time.sh BUILD_DIR [RUNS] [ENTRIES]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-15}
ENTRIES=${3:-1000}
SCREEN=1280x1024x24 source "$(dirname "$0")/xvfb-session.sh"

mkdir "$WORK/full" "$WORK/bare"
cp "$BUILD/bin/TOVEK" "$BUILD/bin/tovek-cli" "$WORK/full/"
cp "$BUILD/bin/tovek-bare-window" "$WORK/bare/"
"$WORK/full/tovek-cli" init >/dev/null
{
  printf '\xEF\xBB\xBF'
  for i in $(seq "$ENTRIES"); do
    printf 'Entry %04d,user%04d@example.com,pw-%04d-xyzzy,https://site%04d.example.com/login,note %d,\r\n' \
      "$i" "$i" "$i" "$i" "$i"
  done
} >"$WORK/book.csv"
"$WORK/full/tovek-cli" import "$WORK/book.csv" >/dev/null
echo "vault: $(stat -c %s "$WORK/full/TOVEK.dic") bytes, $("$WORK/full/tovek-cli" list | wc -l) entries"

measure() {  # measure EXE: prints "WALL_MS CPU_MS" until the window is listed
  local exe=$1 line start end app cpu
  coproc SPY { exec xprop -spy -root _NET_CLIENT_LIST; }
  local spy=$SPY_PID
  read -r line <&"${SPY[0]}"  # the list as it is now
  start=$(date +%s%N)
  (cd / && exec "$exe" >/dev/null 2>&1) &
  app=$!
  while read -r line <&"${SPY[0]}"; do [[ $line == *0x* ]] && break; done
  end=$(date +%s%N)
  cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$app/stat")
  kill "$spy" 2>/dev/null || true
  wait "$spy" 2>/dev/null || true
  wmctrl -c TOVEK
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo "$(((end - start) / 1000000)) $cpu"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

measure "$WORK/bare/tovek-bare-window" >/dev/null  # warm the caches
measure "$WORK/full/TOVEK" >/dev/null
bare=() full=() bare_cpu=() full_cpu=()
for _ in $(seq "$RUNS"); do
  read -r w c < <(measure "$WORK/bare/tovek-bare-window"); bare+=("$w"); bare_cpu+=("$c")
  read -r w c < <(measure "$WORK/full/TOVEK"); full+=("$w"); full_cpu+=("$c")
done
report() {  # report VARIABLE LABEL VALUES...: prints the values and their median
  local var=$1 label=$2; shift 2
  local m; m=$(printf '%s\n' "$@" | median)
  echo "$label $*  median $m"
  printf -v "$var" '%s' "$m"
}
report mb "bare window, wall ms:          " "${bare[@]}"
report mf "TOVEK $ENTRIES entries, wall ms: " "${full[@]}"
report cb "bare window, CPU ms:           " "${bare_cpu[@]}"
report cf "TOVEK $ENTRIES entries, CPU ms:  " "${full_cpu[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
awk -v f="$mf" -v b="$mb" -v cf="$cf" -v cb="$cb" 'BEGIN {
  printf "ratio TOVEK / bare: wall %.2f, CPU %.2f (target at most 1.2 for 1000 entries)\n", f / b, cf / cb }'
