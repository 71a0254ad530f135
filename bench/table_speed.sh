#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The trend window's table over DAYS days of one meter at its pace, imported with
# tolvexusb-decode --history so that it ends now (docs/performance.md).
#
#   bench/table_speed.sh [BUILD_DIR [DAYS]]      # build, 7
set -euo pipefail

build=${1:-build}
days=${2:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 4.873 frames a second: 1920 bytes a second, 394 bytes a frame.
frames=$((days * 86400 * 1920 / 394))
"$build/bench/tolvex_capture_maker" "$frames" "$work/capture.bin"
start=$(date -u -d "@$(($(date +%s) - days * 86400))" +%Y-%m-%dT%H:%M:%SZ)
"$build/tolvexusb-decode" --history "$work/history.sqlite" --start "$start" "$work/capture.bin"
echo "$days day(s), $frames readings"
"$build/bench/tolvex_bench_table" "$work/history.sqlite"
