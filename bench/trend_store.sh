#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The trend window on a store of DAYS days made by import (bench/make_store.sh): first paint of
# "Everything", the browsing steps and the window's memory, by tolvex_bench_trend_store,
# offscreen (docs/performance.md).
#
#   bench/trend_store.sh [BUILD_DIR [DAYS [ROUNDS]]]      # build, 30, 2
set -euo pipefail

build=${1:-build}
days=${2:-30}
rounds=${3:-2}
here=$(dirname "$0")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/history.sqlite"
"$here/make_store.sh" "$build" "$days" "$store"
echo "$days day(s): $(sqlite3 "$store" "SELECT count(*) FROM reading") readings," \
    "$(stat -c %s "$store") bytes"
QT_QPA_PLATFORM=offscreen "$build/bench/tolvex_bench_trend_store" "$store" "$rounds"
