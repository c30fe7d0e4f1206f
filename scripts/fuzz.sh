#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target in fuzz/ at the same time for SECONDS
# each (default 60), starting from its seeds in fuzz/corpus/<target>/ (never changed: new inputs
# go to a scratch folder). Fails when a target finds a crash, a sanitizer report or a hang, and
# keeps the input that did it in build/fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${SW_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
findings=build/fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"
# Every fuzz/<name>_fuzz.cpp, so a new target runs without being listed here.
targets=()
for f in fuzz/*_fuzz.cpp; do
  n=${f#fuzz/}
  targets+=("${n%_fuzz.cpp}")
done
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  dict=fuzz/json.dict
  [ -f "fuzz/$t.dict" ] && dict="fuzz/$t.dict"
  # Leaks are looked for too; -rss_limit_mb bounds memory, -timeout a hang of one input.
  build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$dict" -artifact_prefix="$findings/$t-" -print_final_stats=1 \
    "$scratch/$t" "fuzz/corpus/$t" >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=$((failed + 1)); fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $t: $status, $runs executions in ${seconds} s"
  if [ "$status" = FAILED ]; then tail -n 60 "$scratch/$t.log"; fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
