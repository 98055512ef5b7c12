# Sourced by the scripts that run the real window: makes a work folder $WORK,
# starts Xvfb on a free display with openbox as window manager, exports DISPLAY,
# and stops both and removes $WORK on exit.
# Usage: SCREEN=1280x1024x24 source scripts/xvfb-session.sh
# The helpers below call the script's own `fail MESSAGE`. SETTLE (seconds, default 0.3)
# is the pause after a click, and after activating the password dialog, before the
# next input; the run under Wine sets more.
WORK=$(mktemp -d)
PIDS=()
xvfb_session_cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap xvfb_session_cleanup EXIT

DISPLAY_NO=""
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { DISPLAY_NO=$n; break; }
done
[ -n "$DISPLAY_NO" ] || { echo "no free X display number" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NO"
Xvfb "$DISPLAY" -screen 0 "${SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.5
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

# The sizes (WIDTHxHEIGHT) of the top-level windows titled TOVEK: the main window is
# 410x446 at 100 %; error boxes carry the same title and another size.
windows() { wmctrl -lG 2>/dev/null | awk '$8 == "TOVEK" { print $5 "x" $6 }'; }
any_window() { [ -n "$(windows)" ]; }
main_window_only() { [ "$(windows)" = 410x446 ]; }
wait_for() {  # wait_for SECONDS COMMAND...: polls until COMMAND succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
click() {  # click ID X Y: a left click inside the window's client area
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "${SETTLE:-0.3}"
}

# The password dialog: titled "TOVEK - マスターパスワード" (matched on its ASCII start).
dialog_id() { xdotool search --onlyvisible --name '^TOVEK - ' 2>/dev/null | head -1 || true; }
has_dialog() { [ -n "$(dialog_id)" ]; }
into_dialog() {  # into_dialog KEYS...: activates the dialog, then xdotool's KEYS
  xdotool windowactivate --sync "$(dialog_id)" >/dev/null 2>&1 || true
  sleep "${SETTLE:-0.3}"
  xdotool "$@"
}
# sealed FILE: the key file is sealed with a master password
sealed() { head -c 16 "$1" 2>/dev/null | grep -qa "^TOVEK sealed key"; }

# close_and_wait [SECONDS]: closes the window titled TOVEK as its close button
# would and waits up to SECONDS (default 10) for the program started as $APP to
# end; calls the script's own `fail` when it does not.
close_and_wait() {
  wmctrl -c TOVEK
  for _ in $(seq $((${1:-10} * 20))); do kill -0 "$APP" 2>/dev/null || return 0; sleep 0.05; done
  fail "the window did not close"
}
