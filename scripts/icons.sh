#!/usr/bin/env bash
# Renders TOVEK's icon (app/resources/icons/tovek.svg) to the PNG sizes that desktops
# and the window ask for. Run after changing the SVG; the PNGs are kept in the repository.
# Usage: scripts/icons.sh
set -euo pipefail
DIR="$(cd "$(dirname "$0")/.." && pwd)/app/resources/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (scripts/deps.sh installs it)" >&2; exit 1; }
for n in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$n" -h "$n" "$DIR/tovek.svg" -o "$DIR/tovek-$n.png"
  echo "wrote $DIR/tovek-$n.png"
done
