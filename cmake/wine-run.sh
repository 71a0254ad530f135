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
  flock "$WINEPREFIX" bash -c '[[ -e $WINEPREFIX/.made-by-wine-run ]] ||
    { wine wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.made-by-wine-run"; }'
fi
if [[ " $* " == *" --gtest_list_tests "* ]]; then
  # CTest reads GoogleTest's list of tests in lines that end in LF alone.
  set +e
  wine "$@" | tr -d '\r'
  exit "${PIPESTATUS[0]}"
fi
exec wine "$@"
