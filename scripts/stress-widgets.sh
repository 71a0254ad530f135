#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the widget test suites many times in a row under three schedulings, to catch a test that
# passes only when its threads happen to run in a lucky order:
#   cores    as the machine schedules it, on every core
#   one-core pinned to one core (taskset -c), as on a small CI machine
#   busy     pinned to that core beside a busy loop on it, so the test is preempted anywhere
# Usage: scripts/stress-widgets.sh [RUNS [FOLDER [SUITE...]]]
#   RUNS    runs of each suite under each scheduling (default 5)
#   FOLDER  the build folder (default build); the suites are built there first
#   SUITE   test programs in FOLDER/tests (default: the window's, the trend window's, the
#           settings' and the fault tests)
# STRESS_CORE picks the core (default 0); STRESS_TIMEOUT bounds each run in seconds (default 600,
# a run that takes longer counts as failed). The busy loop ends with the script, however it ends.
# Each run's output is kept in FOLDER/stress/ when it failed. The last line is
# "stress: N runs, N failed"; the status is 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
dir=${2:-build}
shift $(($# < 2 ? $# : 2))
suites=("$@")
((${#suites[@]})) ||
  suites=(tolvex_app_tests tolvex_trend_tests tolvex_settings_tests tolvex_fault_tests)
core=${STRESS_CORE:-0}
limit=${STRESS_TIMEOUT:-600}

cmake --build "$dir" -j4 --target "${suites[@]}" >/dev/null
logs=$dir/stress
rm -rf "$logs"
mkdir -p "$logs"

busy=
stop_busy() {
  [[ -z $busy ]] || kill "$busy" 2>/dev/null || true
  busy=
}
trap stop_busy EXIT

total=0 failed=0
# run_all CONDITION PREFIX...: every suite $runs times, each run under PREFIX.
run_all() {
  local condition=$1 suite i bad names
  shift
  for suite in "${suites[@]}"; do
    bad=0
    for ((i = 1; i <= runs; i++)); do
      local log=$logs/$suite.$condition.$i.log
      if QT_QPA_PLATFORM=offscreen timeout "$limit" "$@" "$dir/tests/$suite" >"$log" 2>&1; then
        rm -f "$log"
      else
        bad=$((bad + 1))
      fi
    done
    total=$((total + runs)) failed=$((failed + bad))
    printf '%-8s %-22s %3d runs, %3d failed\n' "$condition" "$suite" "$runs" "$bad"
    # Which tests failed, with how many runs each (a run that timed out names none).
    names=$(cat "$logs/$suite.$condition".*.log 2>/dev/null |
      sed -n 's/^\[  FAILED  \] \([^ ]*\) (.*/\1/p' | sort | uniq -c) || true
    [[ -z $names ]] || sed 's/^ */  failed in /; s/\([0-9]\) /\1 runs: /' <<<"$names"
  done
}

run_all cores env
run_all one-core taskset -c "$core"
# Spins only while this script lives, even if it is killed before it can stop the loop.
taskset -c "$core" sh -c 'while kill -0 "$1" 2>/dev/null; do :; done' busy $$ &
busy=$!
run_all busy taskset -c "$core"
stop_busy

echo "stress: $total runs, $failed failed"
((failed == 0))
