#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer (the
# fuzz preset) into build-fuzz/ (or $BUILD_DIR) and runs each for $FUZZ_SECONDS (60) from the seed
# corpus in fuzz/corpus/. Any crash, leak, undefined behaviour, broken check or hang fails the
# script; the input that found it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake --preset fuzz -B "$build_dir" >/dev/null
targets=(stream calibration)
# The settings target needs the Qt part of the build.
grep -q '^TOLVEX_BUILD_APP:BOOL=ON' "$build_dir/CMakeCache.txt" && targets+=(settings)
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

artifacts="$build_dir/artifacts"
mkdir -p "$artifacts"
# Each target is one check in test.sh's count (see scripts/phases.sh).
count() {
  [[ -n ${TOLVEX_COUNTS:-} ]] || return 0
  echo "$1 1" >>"$TOLVEX_COUNTS"
  [[ -z ${2:-} ]] || echo "fail $2" >>"$TOLVEX_COUNTS"
}
echo "fuzz: ${targets[*]/#/fuzz_} side by side, $seconds s each (logs: $build_dir/fuzz_*.log)" |
  awk -f scripts/wrap.awk
pids=()
for t in "${targets[@]}"; do
  # New inputs go to a scratch folder; the seeds in the repository stay as they are.
  work="$build_dir/corpus/$t"
  mkdir -p "$work"
  "$build_dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
    "$work" "fuzz/corpus/$t" >"$build_dir/fuzz_$t.log" 2>&1 &
  pids+=($!)
done
# A line every 20 s while they run.
started=$SECONDS
next=20
while [[ -n $(jobs -rp) ]]; do
  sleep 1
  if ((SECONDS - started >= next && next < seconds)); then
    echo "fuzz: $next s of $seconds s"
    next=$((next + 20))
  fi
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/fuzz_$t.log" | grep -o '[0-9]*$')
    echo "fuzz_$t: no finding in ${seconds} s, ${runs:-?} inputs"
    count passed
  else
    echo "fuzz_$t: FINDING (log: $build_dir/fuzz_$t.log)"
    grep -E 'ERROR|broken:|SUMMARY|Test unit written' "$build_dir/fuzz_$t.log" | head -20
    failed=1
    count failed "fuzz_$t"
  fi
done
exit "$failed"
