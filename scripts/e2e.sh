#!/usr/bin/env bash
# End-to-end run of the real program under Xvfb with a small window manager:
#   1. first start in an empty folder makes TOVEK.Pub and TOVEK.Pri, closing writes TOVEK.ini;
#   2. a vault made by `tovek-cli import` opens without an error box, and the book is intact;
#   3. a vault under another key pair shows the error box and the window still opens.
# Usage: scripts/e2e.sh BUILD_DIR   (e.g. build)
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
TOVEK="$BUILD/bin/TOVEK"
CLI="$BUILD/bin/tovek-cli"
if [ ! -x "$TOVEK" ]; then echo "e2e: $TOVEK not built, skipped"; exit 0; fi
for tool in Xvfb openbox wmctrl; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

SCREEN=1280x1024x24 source "$(dirname "$0")/xvfb-session.sh"

fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
# The sizes (WIDTHxHEIGHT) of the top-level windows titled TOVEK: the main window is
# 410x446 at 100 %; error boxes carry the same title and another size.
windows() { wmctrl -lG 2>/dev/null | awk '$8 == "TOVEK" { print $5 "x" $6 }'; }
main_window() { windows | grep -qx '410x446'; }
wait_for() {  # wait_for SECONDS COMMAND...: polls until COMMAND succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
any_window() { [ -n "$(windows)" ]; }
start() {  # start FOLDER: runs the folder's copy from another current directory
  (cd / && exec "$1/TOVEK" >"$1/stdout.log" 2>&1) &
  APP=$!
  PIDS+=($APP)
}
close_and_wait() {
  wmctrl -c TOVEK
  for _ in $(seq 200); do kill -0 "$APP" 2>/dev/null || return 0; sleep 0.05; done
  fail "the window did not close"
}

T0=$SECONDS
echo "== e2e 1: first start in an empty folder"
A="$WORK/first"; mkdir "$A"; cp "$TOVEK" "$A/"
start "$A"
wait_for 60 any_window || fail "no window"
sleep 0.5
[ "$(windows)" = 410x446 ] || fail "an error box appeared at first start: $(windows)"
[ -s "$A/TOVEK.Pub" ] && [ -s "$A/TOVEK.Pri" ] || fail "key files not made"
[ ! -e "$A/TOVEK.dic" ] || fail "a vault was written at first start"
[ ! -e "$A/TOVEK.ini" ] || fail "settings written before close"
close_and_wait
grep -q '^\[Form\]' "$A/TOVEK.ini" && grep -q '^\[Char\]' "$A/TOVEK.ini" || fail "TOVEK.ini not written"
echo "   key files and TOVEK.ini written"

if [ ! -x "$CLI" ]; then
  echo "e2e: $CLI not built, second half skipped"
  exit 0
fi

echo "== e2e 2: a vault made by tovek-cli import"
B="$WORK/second"; mkdir "$B"; cp "$TOVEK" "$CLI" "$B/"
cp "$A/TOVEK.Pub" "$A/TOVEK.Pri" "$B/"
{ printf '\xEF\xBB\xBF'; printf '%s\r\n' "Mail,alice,pw1,https://mail.example/,,"   "Bank,bob,pw2,bank.example,note,"  \
  "社内システム,凛,パス,,メモ1,メモ2"; } > "$WORK/book.csv"
"$B/tovek-cli" import "$WORK/book.csv"
start "$B"
wait_for 30 any_window || fail "no window"
sleep 0.5
[ "$(windows)" = 410x446 ] || fail "an error box appeared while opening the vault: $(windows)"
close_and_wait
"$B/tovek-cli" check
titles=$("$B/tovek-cli" list)
for t in Mail Bank 社内システム; do grep -qP "\t\Q$t\E$" <<<"$titles" || fail "entry $t missing"; done
echo "   the window opened the vault without an error; the book is intact"

echo "== e2e 3: a vault under another key pair"
C="$WORK/third"; mkdir "$C"; cp "$TOVEK" "$CLI" "$C/"
"$C/tovek-cli" init
cp "$B/TOVEK.dic" "$C/"
start "$C"
wait_for 30 any_window || fail "no window"
sleep 0.5
! main_window || fail "the main window opened without an error box"
wmctrl -c TOVEK  # dismisses the error box; then the window opens with the state reached
wait_for 10 main_window || fail "the window did not open after the error box"
close_and_wait
echo "e2e: passed in $((SECONDS - T0)) s"
