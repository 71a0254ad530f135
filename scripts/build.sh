#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures with the configure preset $PRESET (default normal; see CMakePresets.json) and builds.
# The folder is the preset's, or $BUILD_DIR; $BUILD_TYPE replaces the preset's build type. Extra
# arguments go to cmake's configure step; $BUILD_TARGETS (space-separated) limits the build to
# those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${PRESET:-normal}
folder=(--preset "$preset")
[[ -z ${BUILD_DIR:-} ]] || folder=("$BUILD_DIR")
cmake --preset "$preset" ${BUILD_DIR:+-B "$BUILD_DIR"} ${BUILD_TYPE:+"-DCMAKE_BUILD_TYPE=$BUILD_TYPE"} "$@" >/dev/null
read -r -a targets <<<"${BUILD_TARGETS:-}"
cmake --build "${folder[@]}" -j"$(nproc)" ${targets[@]+--target "${targets[@]}"}
