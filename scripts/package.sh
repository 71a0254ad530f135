#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in build-pkg/ (or $PKG_BUILD_DIR) and checks its contents list, its
# control fields and its runtime dependencies. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PKG_BUILD_DIR:-build-pkg}

BUILD_DIR=$build_dir BUILD_TYPE=Release bash scripts/build.sh \
  -DTOLVEX_BUILD_TESTS=OFF -DTOLVEX_BUILD_BENCH=OFF -DTOLVEX_BUILD_FUZZ=OFF -DTOLVEX_SANITIZE=OFF "$@"
rm -f "$build_dir"/tolvexusb_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/tolvexusb_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "package.sh: expected one package, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failed=0
fail() { echo "package.sh: $*"; failed=1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in \
  ./usr/bin/tolvexusb ./usr/bin/tolvexusb-decode ./usr/bin/tolvexusb-sim \
  ./usr/share/applications/tolvexusb.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tolvexusb.svg \
  ./usr/share/man/man1/tolvexusb.1.gz ./usr/share/man/man1/tolvexusb-decode.1.gz \
  ./usr/share/man/man1/tolvexusb-sim.1.gz; do
  grep -qxF -- "$path" <<<"$contents" || fail "$deb lacks $path"
done
# Nothing from the build or test tree may slip in.
unexpected=$(grep -vE '^\./(usr/(bin/.*|share/((applications|icons|man|doc)/.*)?)?)?$' <<<"$contents" || true)
[[ -z $unexpected ]] || fail "$deb holds unexpected paths: $unexpected"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tolvexusb ]] || fail "Package is '$(field Package)'"
[[ -n $(field Maintainer) && -n $(field Section) && -n $(field Description) ]] ||
  fail "Maintainer, Section or Description is empty"
depends=$(field Depends)
depend_names=$(sed 's/([^)]*)//g; s/,/\n/g' <<<"$depends" | tr -d ' ')
# From dpkg-shlibdeps (the libraries the programs link) and the icon plugin named by hand.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6svg6; do
  grep -qxF -- "$lib" <<<"$depend_names" || fail "Depends lacks $lib: $depends"
done

# The installed entry and pages are sound as installed.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/tolvexusb.desktop" || fail "desktop entry invalid"
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$page is not a gzip file"
done
for program in tolvexusb-decode tolvexusb-sim; do
  [[ -x $unpacked/usr/bin/$program ]] || continue
  "$unpacked/usr/bin/$program" --help >/dev/null || fail "$program --help failed"
done

[[ $failed -eq 0 ]] || exit 1
echo "package.sh: $deb"
echo "  Depends: $depends"
