#!/usr/bin/env bash
# Builds the window and tovek-cli (only these: no tests, no benchmarks), installs them
# for the current user with scripts/install-user.sh (into ~/.local/opt/tovek, with a
# menu entry) and starts the installed window there, where it keeps the book.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target TOVEK tovek-cli
./scripts/install-user.sh --build build
PROGRAM="$HOME/.local/opt/tovek/TOVEK"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start $PROGRAM inside a desktop session, or under Xvfb:" >&2
  echo "  xvfb-run -a $PROGRAM" >&2
  exit 1
fi
exec "$PROGRAM"
