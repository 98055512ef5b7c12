#!/usr/bin/env bash
# Checks the Qt for Windows that scripts/build-qt-mingw.sh made: cross-builds the programs
# in scripts/qt-mingw-check with the project's toolchain file and runs them under Wine on
# Xvfb, with the Qt DLLs, the platform plugin and MinGW's runtime DLLs beside them.
#   scripts/check-qt-mingw.sh [build folder]     (default: build-qt-mingw-check)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-qt-mingw-check}

PACKAGES=(wine wine64 xvfb xauth fonts-wine fonts-ipafont-gothic)
scripts/deps.sh only "${PACKAGES[@]}"

# Builds Qt first unless a finished build is there to reuse.
./scripts/build-qt-mingw.sh
QT=$(./scripts/build-qt-mingw.sh --print-prefix)

cmake -S scripts/qt-mingw-check -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$QT" >/dev/null
cmake --build "$BUILD"

# A Wine prefix of its own, without the Mono and Gecko installers (nothing to download).
export WINEPREFIX=${WINEPREFIX:-$PWD/$BUILD/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:-fixme-all}
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# Without a console (output to a pipe) Qt on Windows logs, and Qt Test reports, only to the
# debugger. QT_FORCE_STDERR_LOGGING sends both to the standard streams; Wine passes no QT_*
# variable from Linux on, so it is set in the prefix's own environment.
# Wine's desktop process stays with the display it started on: wait for this one (started
# without a display) to end before the programs run on Xvfb.
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
wineserver -w
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir "$BUILD" --verbose --timeout 120
