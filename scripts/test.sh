#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything with AddressSanitizer and UBSan
# (warnings are errors), runs every test (windowed ones under a virtual X display), runs the
# threaded paths (dispatcher, web requests, uploads, scene workers, the ads timer, whole program
# runs) under ThreadSanitizer, then builds
# the fuzz preset and runs each fuzz target for a minute.
# SW_FUZZ_SECONDS=0 leaves the fuzzing out; SW_JOBS sets the build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The format check first: it takes a second and fails before a long build.
scripts/format.sh --check
jobs=${SW_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset ci -j "$jobs"
# The threaded tests once more under ThreadSanitizer (only their test programs and the program).
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
fuzz_seconds=${SW_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  ASAN_OPTIONS= scripts/fuzz.sh "$fuzz_seconds"
fi
