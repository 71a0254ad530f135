#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A history store of DAYS days of one meter at its pace, made the way a user makes one from an
# old capture: tolvex_capture_maker's frames (4.873 a second) imported with tolvexusb-decode
# --history FILE --start TIME, piped, so no capture file of gigabytes is written. The store ends
# now, so that "Everything" and "Last week" show it as a running program would.
#
#   bench/make_store.sh BUILD_DIR DAYS STORE
set -euo pipefail

build=$1
days=$2
store=$3
frames=$((days * 86400 * 1920 / 394))
start=$(date -u -d "@$(($(date +%s) - days * 86400))" +%Y-%m-%dT%H:%M:%SZ)
rm -f "$store" "$store-wal" "$store-shm"
"$build/bench/tolvex_capture_maker" "$frames" /dev/stdout |
    "$build/tolvexusb-decode" --history "$store" --meter bench --start "$start" -
