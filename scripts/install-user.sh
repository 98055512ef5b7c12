#!/usr/bin/env bash
# Installs TOVEK for the current user, with an entry in the desktop's menu.
#   scripts/install-user.sh [--prefix DIR] [--build DIR]   install (or update)
#   scripts/install-user.sh --uninstall [--prefix DIR]     remove program and menu entry
# The program folder DIR (default ~/.local/opt/tovek) holds TOVEK and tovek-cli, and
# after the first start also the book (TOVEK.dic), the key files (TOVEK.Pub, TOVEK.Pri)
# and the settings (TOVEK.ini). Neither an update nor --uninstall touches those four.
# The menu entry and the icons go to ${XDG_DATA_HOME:-~/.local/share}.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PREFIX="$HOME/.local/opt/tovek"
BUILD="$ROOT/build"
UNINSTALL=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) PREFIX=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --uninstall) UNINSTALL=1; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install-user.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$PREFIX" in /*) ;; *) PREFIX="$PWD/$PREFIX" ;; esac
DATA="${XDG_DATA_HOME:-$HOME/.local/share}"
SIZES="16 24 32 48 64 128 256"

refresh_menus() {
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$DATA/applications" || true
  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$DATA/icons/hicolor" || true
}

if [ "$UNINSTALL" = 1 ]; then
  rm -f "$DATA/applications/tovek.desktop" "$DATA/icons/hicolor/scalable/apps/tovek.svg"
  for s in $SIZES; do rm -f "$DATA/icons/hicolor/${s}x$s/apps/tovek.png"; done
  rm -f "$PREFIX/TOVEK" "$PREFIX/tovek-cli" "$PREFIX/translations/qtbase_ja.qm"
  rm -rf "$PREFIX/share"
  rmdir "$PREFIX/translations" 2>/dev/null || true
  refresh_menus
  if ls "$PREFIX"/TOVEK.* >/dev/null 2>&1; then
    echo "TOVEK removed; your book and keys stay in $PREFIX"
  else
    rmdir "$PREFIX" 2>/dev/null || true
    echo "TOVEK removed"
  fi
  exit 0
fi

if [ ! -x "$BUILD/bin/TOVEK" ]; then
  "$ROOT/scripts/deps.sh"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target TOVEK tovek-cli
fi
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
mkdir -p "$DATA/applications"
install -m 644 "$PREFIX/share/applications/tovek.desktop" "$DATA/applications/tovek.desktop"
for s in $SIZES; do
  install -D -m 644 "$PREFIX/share/icons/hicolor/${s}x$s/apps/tovek.png" \
    "$DATA/icons/hicolor/${s}x$s/apps/tovek.png"
done
install -D -m 644 "$PREFIX/share/icons/hicolor/scalable/apps/tovek.svg" \
  "$DATA/icons/hicolor/scalable/apps/tovek.svg"
refresh_menus
echo "TOVEK installed in $PREFIX (the book will be $PREFIX/TOVEK.dic)"
echo "menu entry: $DATA/applications/tovek.desktop"
