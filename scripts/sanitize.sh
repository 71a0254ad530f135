#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer (leak checks included) and UndefinedBehaviorSanitizer
# into build-asan/ (or $BUILD_DIR) and runs the whole test suite there. Any report fails a test.
# clang (the sanitize preset): GCC 12 with -fsanitize=address reports false maybe-uninitialized
# warnings inside libstdc++'s <regex>, and the build is warnings-clean (-Werror) here too. Its
# debug information is the line tables alone, all that the reports' file:line stacks need, which
# makes the build a fifth shorter.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-asan}
PRESET=sanitize BUILD_DIR=$build_dir bash scripts/build.sh
bash scripts/ctest.sh sanitize "$build_dir"
