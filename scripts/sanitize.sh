#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer (leak checks included) and UndefinedBehaviorSanitizer
# into build-asan/ (or $BUILD_DIR) and runs the whole test suite there. Any report fails a test.
# clang by default: GCC 12 with -fsanitize=address reports false maybe-uninitialized warnings
# inside libstdc++'s <regex>, and the build is warnings-clean (-Werror) here too.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-asan}
CC=${CC:-clang} CXX=${CXX:-clang++} BUILD_DIR=$build_dir bash scripts/build.sh -DTOLVEX_SANITIZE=ON -DTOLVEX_WERROR=ON \
  -DTOLVEX_BUILD_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
