#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# wine-run.sh DEFAULT_PREFIX PROGRAM.exe [ARGUMENT...]
# Runs a Windows program under Wine for CTest and returns its exit status: in $WINEPREFIX, or else
# in DEFAULT_PREFIX, which is made on first use; Wine's own messages stay off unless $WINEDEBUG
# asks for them.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$1}
shift
export WINEDEBUG=${WINEDEBUG:--all}
# Tests run side by side: the first one makes the prefix, the others wait for it. The mark is
# this script's own: a running Wine server writes the prefix's registry files only later.
if [[ ! -e $WINEPREFIX/.made-by-wine-run ]]; then
  mkdir -p "$WINEPREFIX"
  # A first wineboot was once seen to hang for good: it gets a bounded time, and one more try with
  # a fresh server. The lock stays with flock alone (-o): the Wine services wineboot starts live on
  # with the server and would hold it until the end of the run.
  flock -o "$WINEPREFIX" bash -c '[[ -e $WINEPREFIX/.made-by-wine-run ]] && exit 0
    for attempt in 1 2; do
      timeout 240 wine wineboot --init >/dev/null 2>&1 && exec touch "$WINEPREFIX/.made-by-wine-run"
      echo "wine-run.sh: making the Wine prefix failed or hung (attempt $attempt)" >&2
      wineserver -k 2>/dev/null || true
    done
    exit 1'
fi
if [[ " $* " == *" --gtest_list_tests "* ]]; then
  # CTest reads GoogleTest's list of tests in lines that end in LF alone.
  set +e
  wine "$@" | tr -d '\r'
  exit "${PIPESTATUS[0]}"
fi
exec wine "$@"
