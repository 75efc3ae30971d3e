#!/usr/bin/env bash
# Runs an end-to-end preset again and again until it fails or has passed N times in a row: the
# measure of a suite's flakiness. Builds nothing. Usage: tests/e2e/repeat.sh N [preset]
set -uo pipefail
cd "$(dirname "$0")/../.."
runs="${1:?usage: tests/e2e/repeat.sh N [preset, default e2e]}"
preset="${2:-e2e}"
log=$(mktemp /tmp/sarnivox-repeat.XXXXXX.log)
for ((run = 1; run <= runs; run++)); do
  started=$(date +%s)
  if ! ctest --preset "$preset" >"$log" 2>&1; then
    grep -E "tests passed|Failed|\*\*\*" "$log" | tail -n 20
    echo "run $run of $runs failed after $((run - 1)) in a row; log: $log"
    exit 1
  fi
  echo "run $run of $runs: $(grep -o '[0-9]* tests passed[^,]*\|100% tests passed.*' "$log" | tail -n 1) in $(($(date +%s) - started)) s"
done
rm -f "$log"
echo "$runs runs of ctest --preset $preset in a row, none failed"
