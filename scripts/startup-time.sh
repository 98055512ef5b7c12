#!/usr/bin/env bash
# Start-up time of the window with a 1,000-entry vault against the bare window with the
# same controls (tovek-bare-window: no key files, no settings, no vault), under Xvfb
# with openbox. The time runs from the start of the process until the window manager
# lists the window (_NET_CLIENT_LIST, watched with xprop -spy, no polling).
# Usage: scripts/startup-time.sh BUILD_DIR [RUNS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-9}
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { DISPLAY_NO=$n; break; }
done
export DISPLAY=":$DISPLAY_NO"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.5
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

mkdir "$WORK/full" "$WORK/bare"
cp "$BUILD/bin/TOVEK" "$BUILD/bin/tovek-cli" "$WORK/full/"
cp "$BUILD/bin/tovek-bare-window" "$WORK/bare/"
"$WORK/full/tovek-cli" init >/dev/null
{
  printf '\xEF\xBB\xBF'
  for i in $(seq 1000); do
    printf 'Entry %04d,user%04d@example.com,pw-%04d-xyzzy,https://site%04d.example.com/login,note %d,\r\n' \
      "$i" "$i" "$i" "$i" "$i"
  done
} >"$WORK/book.csv"
"$WORK/full/tovek-cli" import "$WORK/book.csv" >/dev/null
echo "vault: $(stat -c %s "$WORK/full/TOVEK.dic") bytes, $("$WORK/full/tovek-cli" list | wc -l) entries"

measure() {  # measure EXE: prints the milliseconds until the window is listed
  local exe=$1 line start end app
  coproc SPY { exec xprop -spy -root _NET_CLIENT_LIST; }
  local spy=$SPY_PID
  read -r line <&"${SPY[0]}"  # the list as it is now
  start=$(date +%s%N)
  (cd / && exec "$exe" >/dev/null 2>&1) &
  app=$!
  while read -r line <&"${SPY[0]}"; do [[ $line == *0x* ]] && break; done
  end=$(date +%s%N)
  kill "$spy" 2>/dev/null || true
  wait "$spy" 2>/dev/null || true
  wmctrl -c TOVEK
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

measure "$WORK/bare/tovek-bare-window" >/dev/null  # warm the caches
measure "$WORK/full/TOVEK" >/dev/null
bare=() full=()
for _ in $(seq "$RUNS"); do
  bare+=("$(measure "$WORK/bare/tovek-bare-window")")
  full+=("$(measure "$WORK/full/TOVEK")")
done
mb=$(printf '%s\n' "${bare[@]}" | median)
mf=$(printf '%s\n' "${full[@]}" | median)
echo "bare window (ms):          ${bare[*]}  median $mb"
echo "TOVEK, 1,000 entries (ms): ${full[*]}  median $mf"
awk -v f="$mf" -v b="$mb" 'BEGIN { printf "ratio TOVEK / bare: %.2f (target at most 1.50)\n", f / b }'
