#!/usr/bin/env bash
# Builds TOVEK and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/bin/TOVEK ]; then
  echo "Built: tovek-cli in build/bin (the window is not built yet)."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run ./run.sh inside a desktop session, or under Xvfb:" >&2
  echo "  xvfb-run -a build/bin/TOVEK" >&2
  exit 1
fi
exec build/bin/TOVEK
