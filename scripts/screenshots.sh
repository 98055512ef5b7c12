#!/usr/bin/env bash
# Screenshots of the window with a few entries at 100 % and 200 % (Qt's scale factor 2,
# as on a 192 dpi screen), taken under Xvfb: docs/window-100.png and docs/window-200.png.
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

shot() {  # shot SCALE_FACTOR FILE
  (cd / && QT_SCALE_FACTOR=$1 exec "$WORK/TOVEK" >/dev/null 2>&1) &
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
  # Select the second entry so that its fields show.
  xdotool mousemove --window "$id" $((40 * $1)) $((24 * $1)) click 1
  sleep 0.5
  import -frame -window "$id" "$2"
  wmctrl -c TOVEK
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  echo "wrote $2"
}
mkdir -p "$ROOT/docs"
shot 1 "$ROOT/docs/window-100.png"
shot 2 "$ROOT/docs/window-200.png"
