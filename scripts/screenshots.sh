#!/usr/bin/env bash
# Screenshots of the window with a few entries, taken under Xvfb with openbox:
#   docs/window-100.png  as the window starts (100 %);
#   docs/window-200.png  after choosing "200%" in the scale box on the settings tab, as
#                        a user does (the window rescales itself; no QT_SCALE_FACTOR).
# Usage: scripts/screenshots.sh BUILD_DIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-build}" && pwd)
SCREEN=1600x1200x24 source "$(dirname "$0")/xvfb-session.sh"

cp "$BUILD/bin/TOVEK" "$BUILD/bin/tovek-cli" "$WORK/"
"$WORK/tovek-cli" init >/dev/null
{ printf '\xEF\xBB\xBF'; printf '%s\r\n' "Webメール,alice@example.jp,pw-1,https://mail.example.jp/,,"  \
  "ネットバンク,1234567,pw-2,https://bank.example.jp/,支店 001,"  "Example Shop,alice,pw-3,shop.example.com,,"  \
  "社内システム,rin,pw-4,,内線 1234,"  "Wi-Fi,home-ap,pw-5,,,"; } > "$WORK/book.csv"
"$WORK/tovek-cli" import "$WORK/book.csv" >/dev/null

click() {  # click WINDOW X Y: a left click at design coordinates times the current scale
  xdotool mousemove --window "$1" $(($2 * SCALE)) $(($3 * SCALE)) click 1
  sleep 0.3
}
shot() {  # shot SCALE FILE
  rm -f "$WORK/TOVEK.ini"
  (cd / && exec "$WORK/TOVEK" >/dev/null 2>&1) &
  local app=$!
  PIDS+=($app)
  local id=""
  for _ in $(seq 200); do
    id=$(wmctrl -l | awk '$4 == "TOVEK" { print $1; exit }')
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || { echo "no window" >&2; exit 1; }
  sleep 1
  SCALE=1
  if [ "$1" = 2 ]; then
    click "$id" 303 8      # the settings tab "設定"
    click "$id" 230 287    # into the scale box
    # Down from "100%" to "200%": each step is the user's choice of the next item.
    for _ in 1 2 3 4; do xdotool key Down; sleep 0.3; done
    SCALE=2
    click "$id" 207 8      # back to the first tab "ID & PASS"
  fi
  click "$id" 40 24        # the second entry, so that its fields show
  import -frame -window "$id" "$2"
  wmctrl -c TOVEK
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  echo "wrote $2"
}
mkdir -p "$ROOT/docs"
shot 1 "$ROOT/docs/window-100.png"
shot 2 "$ROOT/docs/window-200.png"
