#!/usr/bin/env bash
# Cross check between the Linux and the Windows tovek-cli (the latter under Wine):
# key files and vaults made by one are read by the other, in folders with Japanese
# names, and every export of the same book is byte for byte the same CSV file.
# Usage: scripts/cross-check.sh LINUX_CLI WINDOWS_CLI WORK_DIR
# Wine's environment (WINEPREFIX, WINEDEBUG, a UTF-8 locale) comes from the caller.
set -euo pipefail
LINUX_CLI=$(realpath "$1")
WIN_CLI=$(realpath "$2")
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK"
WORK=$(realpath "$WORK")

fail() { echo "cross-check: FAIL: $*" >&2; exit 1; }
lin() { "$LINUX_CLI" "$@"; }
win() { wine "$WIN_CLI" "$@"; }
winpath() { winepath -w "$1"; }  # /a/b -> Z:\a\b

# A book whose every character is in code page 932: kanji and kana, half-width
# kana, NEC and IBM extensions, a trail byte 0x5C (表), a wave dash, quotes, commas.
printf '\xEF\xBB\xBF' >"$WORK/book.csv"
printf '%s\r\n' \
  '銀行,山田太郎,p@ss,https://example.jp/,口座番号 ①②,表示・ソフト' \
  '"メール, 仕事",taro@example.jp,"""引用""",mailto:taro@example.jp,ｶﾀｶﾅ,髙橋～' \
  'plain,id,pw,,,' >>"$WORK/book.csv"

# Linux makes the pair and the vault; Windows reads them.
L="$WORK/Linuxで作成"
mkdir -p "$L"
lin --dir "$L" init >/dev/null
lin --dir "$L" import "$WORK/book.csv" >/dev/null
lin --dir "$L" export "$L/書き出し.csv" >/dev/null
cmp "$WORK/book.csv" "$L/書き出し.csv" || fail "Linux export differs from the imported book"
win --dir "$(winpath "$L")" check >/dev/null || fail "Windows check of the Linux folder"
win --dir "$(winpath "$L")" export "$(winpath "$L")\\Windowsで書き出し.csv" >/dev/null
cmp "$L/書き出し.csv" "$L/Windowsで書き出し.csv" || fail "exports of the Linux vault differ"
lin --dir "$L" list >"$WORK/list-linux.txt"
win --dir "$(winpath "$L")" list >"$WORK/list-windows.txt"
cmp "$WORK/list-linux.txt" "$WORK/list-windows.txt" || fail "list output differs"
lin --dir "$L" show 1 --show-password >"$WORK/show-linux.txt"
win --dir "$(winpath "$L")" show 1 --show-password >"$WORK/show-windows.txt"
cmp "$WORK/show-linux.txt" "$WORK/show-windows.txt" || fail "show output differs"

# Windows makes the pair and the vault; Linux reads them.
W="$WORK/Windowsで作成"
mkdir -p "$W"
win --dir "$(winpath "$W")" init >/dev/null
win --dir "$(winpath "$W")" import "$(winpath "$WORK/book.csv")" >/dev/null
win --dir "$(winpath "$W")" export "$(winpath "$W")\\書き出し.csv" >/dev/null
cmp "$WORK/book.csv" "$W/書き出し.csv" || fail "Windows export differs from the imported book"
lin --dir "$W" check >/dev/null || fail "Linux check of the Windows folder"
lin --dir "$W" export "$W/Linuxで書き出し.csv" >/dev/null
cmp "$W/書き出し.csv" "$W/Linuxで書き出し.csv" || fail "exports of the Windows vault differ"
for f in TOVEK.Pub TOVEK.Pri TOVEK.dic; do
  [ -s "$W/$f" ] || fail "Windows did not write $f"
done

# A master password: a folder sealed by one opens with the other with the same
# password (given on standard input; not ASCII, so that both give the same UTF-8
# bytes), and a wrong one is refused with exit code 3.
PW='鍵のパス ワード-ü'
sealed_copy() {
  mkdir -p "$2"
  cp "$1/TOVEK.Pub" "$1/TOVEK.Pri" "$1/TOVEK.dic" "$2/"
}
LS="$WORK/Linuxで封印"
sealed_copy "$L" "$LS"
printf '%s\n' "$PW" | lin --dir "$LS" --password-stdin passwd >/dev/null
head -c 16 "$LS/TOVEK.Pri" | grep -q 'TOVEK sealed key' || fail "Linux did not seal $LS"
printf '%s\n' "$PW" | win --dir "$(winpath "$LS")" --password-stdin list >"$WORK/list-sealed.txt" ||
  fail "Windows list of the folder sealed on Linux"
cmp "$WORK/list-linux.txt" "$WORK/list-sealed.txt" || fail "list of the sealed folder differs"
rc=0
printf '%s\n' "wrong" | win --dir "$(winpath "$LS")" --password-stdin list >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 3 ] || fail "Windows opened the sealed folder with a wrong password (exit $rc)"

WS="$WORK/Windowsで封印"
sealed_copy "$W" "$WS"
printf '%s\n' "$PW" | win --dir "$(winpath "$WS")" --password-stdin passwd >/dev/null
head -c 16 "$WS/TOVEK.Pri" | grep -q 'TOVEK sealed key' || fail "Windows did not seal $WS"
printf '%s\n' "$PW" | lin --dir "$WS" --password-stdin export "$WS/Linuxで書き出し.csv" >/dev/null ||
  fail "Linux export of the folder sealed on Windows"
cmp "$W/書き出し.csv" "$WS/Linuxで書き出し.csv" || fail "exports of the sealed Windows vault differ"
# Removed on Linux, read by Windows without a password.
printf '%s\n' "$PW" | lin --dir "$WS" --password-stdin passwd --remove >/dev/null
win --dir "$(winpath "$WS")" check >/dev/null </dev/null || fail "Windows check after the removal"

echo "cross check: passed (Linux and Windows read each other's key files and vaults, sealed too)"
