#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# Everything (the normal preset), also in a folder that run.sh configured with the window and
# simulator only.
bash scripts/build.sh
ctest --preset normal --test-dir build -j"$(nproc)"
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then each
# fuzz target for a minute (build-fuzz/).
bash scripts/sanitize.sh
bash scripts/fuzz.sh
# The short soak: 20 s at the meter's pace and 200 frames as fast as the program reads; fails only
# when a frame is lost or shown wrongly (the figures are for docs/performance.md, not checked).
build/bench/tolvex_soak --seconds 20 --fast-frames 200 --startup-runs 10
# Formatting and clang-tidy on the project's own sources, with the compile database just built.
LINT_BUILD_DIR=build bash scripts/lint.sh
# The Debian package: built in build-pkg/, contents and dependencies checked.
bash scripts/package.sh
