#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs CTest with the test preset $1 in the build folder $2 (further arguments go to ctest) and
# states the verdict: every skipped test with its reason, then the counts. Under test.sh the counts
# also go to $TOLVEX_COUNTS (see scripts/phases.sh). The results stay in $2/ctest-results.xml.
set -euo pipefail
preset=$1
dir=$(realpath "$2")
shift 2
cd "$(dirname "$0")/.."
scripts=$PWD/scripts
results=$dir/ctest-results.xml
rm -f "$results"

# A skipped test's reason is in its output, which CTest shortens to 1 kB when the test passes.
status=0
ctest --preset "$preset" --test-dir "$dir" -j"$(nproc)" --no-tests=error \
  --output-junit "$results" --test-output-size-passed 65536 "$@" |
  awk -f "$scripts/ctest_lines.awk" || status=$?

if [[ -f $results ]]; then
  verdict=$(awk -f "$scripts/ctest_results.awk" "$results")
  sed -n 's/^skip /skipped: /p' <<<"$verdict" | awk -f "$scripts/wrap.awk"
  [[ -z ${TOLVEX_COUNTS:-} ]] || echo "$verdict" >>"$TOLVEX_COUNTS"
fi
exit "$status"
