#!/usr/bin/env bash
# Renders TOVEK's icon (app/resources/icons/tovek.svg) to the PNG sizes that desktops
# and the window ask for, and gathers them in tovek.ico, the icon of TOVEK.exe on Windows.
# Run after changing the SVG; the PNGs and the ICO are kept in the repository.
# Usage: scripts/icons.sh
set -euo pipefail
DIR="$(cd "$(dirname "$0")/.." && pwd)/app/resources/icons"
for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
for n in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$n" -h "$n" "$DIR/tovek.svg" -o "$DIR/tovek-$n.png"
  echo "wrote $DIR/tovek-$n.png"
done
# Every size Explorer and the taskbar use; ImageMagick stores 256 as PNG, the others as bitmaps.
convert "$DIR"/tovek-{16,24,32,48,64,128,256}.png "$DIR/tovek.ico"
echo "wrote $DIR/tovek.ico"
