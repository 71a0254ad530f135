#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tolvexusb-decode --history FILE --plot OUT.png of a store of DAYS days (made by import, see
# bench/make_store.sh): the wall time of each of RUNS runs and their median, and the peak RSS
# of the last (docs/performance.md).
#
#   bench/history_plot.sh [BUILD_DIR [DAYS [RUNS]]]      # build, 7, 5
set -euo pipefail

build=${1:-build}
days=${2:-7}
runs=${3:-5}
here=$(dirname "$0")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/history.sqlite"
"$here/make_store.sh" "$build" "$days" "$store"
echo "$days day(s): $(sqlite3 "$store" "SELECT count(*) FROM reading") readings," \
    "$(stat -c %s "$store") bytes"

run_ms() {
    local TIMEFORMAT='%3R'
    { time "$@" > /dev/null 2> /dev/null; } 2>&1 | awk '{ printf "%.0f\n", $1 * 1000 }'
}
times=()
for _ in $(seq "$runs"); do
    times+=("$(run_ms "$build/tolvexusb-decode" --history "$store" --plot "$work/plot.png")")
done
echo "--plot: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | sort -n |
    awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }') ms"
/usr/bin/time -f "peak RSS %M KB" "$build/tolvexusb-decode" --history "$store" \
    --plot "$work/plot.png" 2>&1 >/dev/null | tail -1
cp "$work/plot.png" "${PLOT_COPY:-/dev/null}" 2>/dev/null || true
