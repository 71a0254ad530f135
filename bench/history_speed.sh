#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The history store from the command line: DAYS days of one meter at its pace imported with
# tolvexusb-decode --history, the store's size per day (summaries included), and --csv and
# --stats of the whole store, each the median wall time of RUNS runs, output thrown away
# (docs/performance.md).
#
#   bench/history_speed.sh [BUILD_DIR [DAYS [RUNS]]]      # build, 1, 5
set -euo pipefail

build=${1:-build}
days=${2:-1}
runs=${3:-5}
decoder="$build/tolvexusb-decode"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 4.873 frames a second: 1920 bytes a second, 394 bytes a frame.
frames=$((days * 86400 * 1920 / 394))
"$build/bench/tolvex_capture_maker" "$frames" "$work/capture.bin"
store="$work/history.sqlite"

run_ms() {
    local TIMEFORMAT='%3R'
    { time "$@" > /dev/null 2> /dev/null; } 2>&1 | awk '{ printf "%.0f\n", $1 * 1000 }'
}
median() {
    sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

import_ms=$(run_ms "$decoder" --history "$store" --start 2027-01-01T00:00:00Z "$work/capture.bin")
bytes=$(stat -c %s "$store")
rows=$("$decoder" --history "$store" --csv | tail -n +2 | wc -l)
echo "$days day(s), $frames readings; import $import_ms ms"
echo "store $bytes bytes: $((bytes / days)) bytes a day, $(awk -v b="$bytes" -v r="$rows" \
    'BEGIN { printf "%.1f", b / r }') bytes a reading"
sqlite3 "$store" "SELECT 'tier rows: ' || count(*) FROM tier"
for form in --csv --stats; do
    ms=$(for _ in $(seq "$runs"); do run_ms "$decoder" --history "$store" "$form"; done | median)
    echo "$form: $ms ms, $(awk -v r="$rows" -v m="$ms" 'BEGIN { printf "%.2f", r / m / 1000 }') million rows a second"
done
