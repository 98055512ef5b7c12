#!/usr/bin/env bash
# Smoke test of the portable Windows program (scripts/windows-package.sh) under Wine on
# Xvfb, every run from a fresh unpacking of the zip:
#   1. first start in an empty folder makes TOVEK.Pub and TOVEK.Pri; closing the window
#      writes TOVEK.ini;
#   2. a vault made by the Linux tovek-cli (import) opens without an error box, the window
#      lists its entries (test_window_portable.exe, run beside TOVEK.exe, reads the list;
#      it also checks the Windows clipboard formats of a copied secret, Tahoma and Qt's
#      Japanese texts from translations\), and the book is intact afterwards;
#   3. a master password set with the settings tab's button: the next start shows the
#      password dialog, the password typed into it opens the book (the window then keeps
#      the idle lock's minutes in TOVEK.ini), the vault is unchanged, and the Linux
#      tovek-cli opens the folder with the same password.
# Screenshots of both windows are left in WINDOWS_GUI_BUILD_DIR/smoke/.
# Usage: scripts/windows-gui-smoke.sh [LINUX_BUILD_DIR] [WINDOWS_GUI_BUILD_DIR]
#        (defaults build and build-win-gui; the Linux build must have bin/tovek-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
LINUX_BUILD=${1:-build}
GUI_BUILD=${2:-build-win-gui}
CLI=$(cd "$LINUX_BUILD" && pwd)/bin/tovek-cli
[ -x "$CLI" ] || { echo "windows-gui-smoke: $CLI not built" >&2; exit 1; }

start_time=$SECONDS
./scripts/windows-package.sh "$GUI_BUILD"
cmake --build "$GUI_BUILD" -j"$(nproc)" --target test_window_portable
GUI_BUILD=$(cd "$GUI_BUILD" && pwd)
ZIP=$GUI_BUILD/TOVEK-windows-x86_64.zip
SHOTS=$GUI_BUILD/smoke
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
for tool in Xvfb openbox wmctrl xdotool import wine wineserver; do
  command -v "$tool" >/dev/null || { echo "windows-gui-smoke: $tool missing (scripts/deps.sh windows)" >&2; exit 1; }
done
packaged=$SECONDS

# Wine takes longer than the Linux window to take in a click or the dialog's activation.
SETTLE=0.5
SCREEN=1280x1024x24 source scripts/xvfb-session.sh
# A Wine prefix of our own, kept quiet, without Mono and Gecko.
export WINEPREFIX=$GUI_BUILD/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Every Windows process of this prefix ends before Xvfb does, however the test ends.
smoke_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  xvfb_session_cleanup
}
trap smoke_cleanup EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Wine prefix"
  wineboot --init >/dev/null 2>&1
  # Qt's messages to stderr, not to OutputDebugString only (Wine passes no QT_ variable
  # from the Linux environment, so it is set in the prefix).
  wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
  wineserver -w
fi

# Tahoma is a system font of Windows. Wine has its own copy (Debian's fonts-wine) but does
# not offer it to programs here, so the prefix gets it where Windows keeps its fonts.
for font in tahoma.ttf tahomabd.ttf; do
  [ -f "$WINEPREFIX/drive_c/windows/Fonts/$font" ] ||
    cp "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/$font"
done

fail() { echo "windows-gui-smoke: FAIL: $*" >&2; exit 1; }
# windows, any_window, main_window_only, wait_for, click and the password dialog's helpers
# come from scripts/xvfb-session.sh (the main window is 410x446 at 96 dpi, as at 100 %).
unpack() { # unpack FOLDER: a fresh copy of the zip's TOVEK folder in FOLDER/TOVEK
  mkdir -p "$1"
  (cd "$1" && cmake -E tar xf "$ZIP")
  [ -x "$1/TOVEK/TOVEK.exe" ] || fail "the zip holds no TOVEK/TOVEK.exe"
}
start() { # start FOLDER: TOVEK.exe of FOLDER, run from another current folder
  (cd / && exec wine "$1/TOVEK.exe" >"$1/stdout.log" 2>&1) &
  APP=$!
  PIDS+=($APP)
}
shows_main_window_only() { # shows_main_window_only SHOT_NAME
  wait_for 90 any_window || fail "no window (TOVEK.exe output: $(cat "$2/stdout.log"))"
  sleep 1
  import -window root "$SHOTS/$1.png"
  main_window_only || fail "not the main window alone: $(windows | tr '\n' ' ')(screenshot $SHOTS/$1.png)"
}

echo "== Windows smoke 1: first start in an empty folder"
A=$WORK/first/TOVEK
unpack "$WORK/first"
start "$A"
shows_main_window_only first "$A"
[ -s "$A/TOVEK.Pub" ] && [ -s "$A/TOVEK.Pri" ] || fail "key files not made"
[ ! -e "$A/TOVEK.dic" ] || fail "a vault was written at first start"
[ ! -e "$A/TOVEK.ini" ] || fail "settings written before close"
close_and_wait 30
grep -q '^\[Form\]' "$A/TOVEK.ini" || fail "TOVEK.ini not written on close"
echo "   key files made; TOVEK.ini written on close"

echo "== Windows smoke 2: a vault made by the Linux tovek-cli"
B=$WORK/second/TOVEK
unpack "$WORK/second"
cp "$A/TOVEK.Pub" "$A/TOVEK.Pri" "$B/"
cp "$CLI" "$B/tovek-cli"
{
  printf '\xEF\xBB\xBF'
  printf '%s\r\n' "Mail,alice,pw1,https://mail.example/,," "Bank,bob,pw2,bank.example,note," \
    "社内システム,凛,パス,,メモ1,メモ2"
} >"$WORK/book.csv"
"$B/tovek-cli" import "$WORK/book.csv" >/dev/null
titles() { "$B/tovek-cli" list | awk -F'\t' '{ print $NF }'; }
titles >"$B/expected-titles.txt"
[ "$(wc -l <"$B/expected-titles.txt")" = 3 ] || fail "tovek-cli list: $(cat "$B/expected-titles.txt")"
before=$(sha256sum <"$B/TOVEK.dic")
start "$B"
shows_main_window_only second "$B"
close_and_wait 30
[ "$(sha256sum <"$B/TOVEK.dic")" = "$before" ] || fail "the vault changed although nothing was edited"
"$B/tovek-cli" check >/dev/null || fail "tovek-cli check after the window"
echo "   the window opened the vault without an error box; the vault is unchanged"
# The list itself, read inside the window by a test program beside TOVEK.exe.
cp "$GUI_BUILD/tests/app/test_window_portable.exe" "$GUI_BUILD/tests/app/Qt6Test.dll" "$B/"
(cd / && wine "$B/test_window_portable.exe" --gtest_brief=1) ||
  fail "test_window_portable.exe (the list, clipboard formats, fonts, translations)"
echo "   the window lists the entries: $(tr '\n' ' ' <"$B/expected-titles.txt")"

echo "== Windows smoke 3: a master password"
main_id() { wmctrl -lG | awk '$8 == "TOVEK" && $5 "x" $6 == "410x446" { print $1; exit }'; }
C=$WORK/third/TOVEK
unpack "$WORK/third"
cp "$B/TOVEK.Pub" "$B/TOVEK.Pri" "$B/TOVEK.dic" "$C/"
PW='smoke pass-3'
# Set through the settings tab's button, as a user does.
start "$C"
shows_main_window_only third-plain "$C"
click "$(main_id)" 303 8 # the settings tab,
click "$(main_id)" 230 325 # "マスターパスワード..."
wait_for 30 has_dialog || fail "the button opened no password dialog"
into_dialog type --delay 30 "$PW"
xdotool key Tab
xdotool type --delay 30 "$PW"
xdotool key Return
wait_for 120 sealed "$C/TOVEK.Pri" || fail "the key files were not sealed"
sleep 2
close_and_wait 30
sealed "$C/TOVEK.Pub" || fail "TOVEK.Pub is not sealed"
# Sealed on Windows, opened on Linux with the same password.
printf '%s\n' "$PW" | timeout 120 "$CLI" --dir "$C" --password-stdin list | grep -q 'Mail' ||
  fail "the Linux tovek-cli does not open the folder sealed by TOVEK.exe"
before=$(sha256sum <"$C/TOVEK.dic")
# The next start: the dialog first, the password typed into it opens the book.
start "$C"
wait_for 90 has_dialog || fail "no password dialog (TOVEK.exe output: $(cat "$C/stdout.log"))"
sleep 1
import -window root "$SHOTS/password.png"
! main_window_only || fail "the main window opened before the password was given"
into_dialog type --delay 30 "$PW"
xdotool key Return
wait_for 120 main_window_only ||
  fail "the password did not open the window: $(windows | tr '\n' ' ')(screenshot $SHOTS/password.png)"
sleep 1
import -window root "$SHOTS/third.png"
close_and_wait 30
[ "$(sha256sum <"$C/TOVEK.dic")" = "$before" ] || fail "the vault changed although nothing was edited"
grep -q '^\[Lock\]' "$C/TOVEK.ini" || fail "the window did not open the sealed book"
echo "   set through the settings tab; the password typed into the dialog opened the book"

wineserver -k >/dev/null 2>&1 || true
echo "windows-gui-smoke: passed (package $((packaged - start_time)) s, Wine $((SECONDS - packaged)) s)"
