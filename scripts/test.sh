#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds, and runs every test and check, phase by phase (see
# scripts/phases.sh). A failing check does not stop the others; a failing setup phase (packages,
# build) stops the run. The last line is the verdict, "summary: N passed, N failed, N skipped";
# the status is 1 when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh

add_phase setup "packages" bash scripts/install-deps.sh test
# Formatting and clang-tidy on the project's own sources, file by file (build-lint/). It needs
# nothing the other phases build and takes the most processor time of all, so it runs beside them
# at the lowest priority, on the time their tests leave idle, and the run waits for it at the end.
add_phase background "lint" nice -n 19 bash scripts/lint.sh
# The Windows programs and their tests cross-built in build-windows/ (the MinGW-w64 and Wine
# packages first): it needs nothing the phases below build, so it runs beside them at a low
# priority, on the time their tests leave idle. The tests under Wine run at the end.
add_phase background "Windows build" nice -n 10 bash scripts/build-windows.sh
# Everything (the normal preset), also in a folder that run.sh configured with the window and
# simulator only: the presets share their flags, so only what the tests add is compiled then.
add_phase setup "build" bash scripts/build.sh
add_phase check "test suite" bash scripts/ctest.sh normal build
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then each
# fuzz target for a minute (build-fuzz/).
add_phase check "sanitizer suite" bash scripts/sanitize.sh
add_phase check "fuzz targets" bash scripts/fuzz.sh
# The soak: 20 s at the meter's pace, 200 frames as fast as the program reads, 10 start-ups;
# fails only when a frame is lost or shown wrongly (the figures are for docs/performance.md).
add_phase check "soak" \
  build/bench/tolvex_soak --seconds 20 --fast-frames 200 --startup-runs 10
# The Debian package: built in build-pkg/, contents and dependencies checked.
add_phase check "package" bash scripts/package.sh
# The Windows programs' tests and the installer under Wine, on what the Windows build made.
add_phase_after "Windows build" check "Windows tests" env TOLVEX_WINDOWS_BUILT=1 \
  bash scripts/test-windows.sh
run_phases
