#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, and runs
# every test (windowed ones under a virtual X display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset ci -j "$jobs"
