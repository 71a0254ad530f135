#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the Windows build needs (install-deps.sh windows) and cross-builds, with the
# windows preset, into build-windows/: the Windows programs, their tests, the installer
# TolvexUSB-<version>-setup.exe and the zip. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
PRESET=windows bash scripts/build.sh "$@"
