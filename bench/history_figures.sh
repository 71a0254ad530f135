#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every figure asked of the history store, measured side by side in one run, each by its own
# benchmark (docs/performance.md says what each one does), then one line per figure.
#
#   bench/history_figures.sh [BUILD_DIR [KILLS]]      # build, 50
set -euo pipefail

build=${1:-build}
kills=${2:-50}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # NAME COMMAND...: the command's output kept as NAME and shown
  local name=$1
  shift
  echo "== $name: $*"
  "$@" 2>&1 | tee "$work/$name.txt"
}
run size bash "$here/history_speed.sh" "$build" 1 3
run cpu "$build/bench/tolvex_soak" --history-seconds 30 --history-runs 3
run tick "$build/bench/tolvex_bench_history_tick" "$work/tick" 3000 20
run tickbusy "$build/bench/tolvex_bench_history_tick" "$work/tickbusy" 3000 20 busy
run month bash "$here/trend_store.sh" "$build" 30 2
run plot bash "$here/history_plot.sh" "$build" 7 3
run csv bash "$here/history_speed.sh" "$build" 7 3
run kill bash "$here/store_kill.sh" "$build" "$kills"

# The one line of each output that holds its figure.
line() { grep -m1 -E "$2" "$work/$1.txt" || echo "(not found in $1)"; }
echo "== figures"
echo "store size (at most 10 MB a day):      $(line size 'bytes a day')"
echo "CPU, store on vs off (at most 1.15 x): $(line cpu 'vs --no-history')"
echo "session thread per tick (p99 < 5 ms):  $(line tick 'per tick')"
echo "  with the disk busy:                  $(line tickbusy 'per tick')"
echo "30 days, first paint (< 300 ms):       $(line month 'first paint')"
echo "30 days, each step (p95 < 16 ms):      $(line month '^every step')"
echo "30 days, memory (< +20 MB):            $(line month '^RSS')"
echo "--plot of a week (< 2 s):              $(line plot '^--plot')"
echo "--csv (at least 1 million rows a s):   $(line csv '^--csv')"
echo "SIGKILL (at most one status tick):     $(line kill 'most')"
