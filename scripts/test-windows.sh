#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows tests: builds with scripts/build-windows.sh, then runs every test of build-windows/
# under Wine (the unit tests, the decoder against the Linux one, the installer, the window from
# end to end) in a fresh Wine prefix that goes again afterwards, through scripts/ctest.sh, which
# states the verdict (and under test.sh adds the counts to the others).
set -euo pipefail
cd "$(dirname "$0")/.."
# The test of a full drive needs a small one: where this may mount (root), the tests run in a mount
# namespace of their own with a 64 KiB file system, named to them in TOLVEX_SMALL_FOLDER as a
# Windows path; elsewhere that test skips and says why.
if [[ -z ${TOLVEX_SMALL_NAMESPACE:-} && $(id -u) == 0 ]] && unshare -m true 2>/dev/null; then
  TOLVEX_SMALL_NAMESPACE=1 exec unshare -m --propagation private bash scripts/test-windows.sh "$@"
fi
# TOLVEX_WINDOWS_BUILT: build-windows.sh has just run (test.sh runs it as a phase of its own).
[[ -n ${TOLVEX_WINDOWS_BUILT:-} ]] || bash scripts/build-windows.sh

small=""
if [[ -n ${TOLVEX_SMALL_NAMESPACE:-} ]]; then
  small=$(mktemp -d "${TMPDIR:-/tmp}/tolvexusb-small.XXXXXX")
  if mount -t tmpfs -o size=64k tolvexusb-small "$small"; then
    export TOLVEX_SMALL_FOLDER="Z:${small//\//\\}"
  fi
fi

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tolvexusb-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  if [[ -n $small ]]; then
    umount "$small" 2>/dev/null || true
    rmdir "$small"
  fi
}
trap cleanup EXIT
# One Wine server for all the tests until the end; the first test makes the prefix. All of it in
# a screen of its own: Wine's desktop, made with the prefix, takes the display it finds then. The
# server lists every object it holds on its standard error when a program started from Windows
# ends (tens of thousands of lines): that goes to build-windows/wineserver.log.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c 'wineserver -p 2>build-windows/wineserver.log && bash scripts/ctest.sh windows build-windows'
