#!/usr/bin/env bash
# Builds TOVEK and runs every test: first the normal build, then the sanitizer
# build (clang, AddressSanitizer + UndefinedBehaviorSanitizer), the ThreadSanitizer
# build of the threaded code's tests, short fuzz runs, the real window under Xvfb,
# then the Windows build (MinGW-w64) with its tests and a cross check under Wine, and
# last the Windows window: the portable zip and its smoke test under Wine. On a machine
# without Qt for Windows in ~/.cache/tovek that stage first builds it (about 25 minutes
# on two idle cores, once; scripts/build-qt-mingw.sh); the Windows stage first builds
# libsodium for Windows the same way (a few minutes, once; scripts/build-sodium-mingw.sh).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build (RelWithDebInfo)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$JOBS"

echo "== build (sanitizers)"
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVEK_SANITIZE=ON -DTOVEK_FUZZ=ON -DTOVEK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$JOBS"
echo "== tests (sanitizers)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$JOBS"

echo "== build (ThreadSanitizer: the tests of the code that runs threads)"
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVEK_TSAN=ON -DTOVEK_GUI=OFF -DTOVEK_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$JOBS" --target test_block_threads test_core
echo "== tests (ThreadSanitizer)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$JOBS"

echo "== fuzzing (a few seconds per target)"
./scripts/fuzz.sh build-asan 5

echo "== end-to-end (the real window under Xvfb)"
if [ -x scripts/e2e.sh ]; then ./scripts/e2e.sh build; fi

echo "== Windows (cross build, tests and cross check under Wine)"
./scripts/windows-test.sh build build-win

echo "== Windows window (portable zip, smoke test under Wine on Xvfb)"
./scripts/windows-gui-smoke.sh build build-win-gui
echo "all tests passed"
