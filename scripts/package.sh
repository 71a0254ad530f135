#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in build-pkg/ (or $PKG_BUILD_DIR) and checks its contents list, its
# control fields and its runtime dependencies, then lintian (no error or warning allowed) and
# hardening-check (every check on every program must pass). Extra arguments go to cmake's
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PKG_BUILD_DIR:-build-pkg}

PRESET=package BUILD_DIR=$build_dir bash scripts/build.sh "$@"
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
# CPack's scratch folder keeps a second copy of the package.
rm -rf "$build_dir/_CPack_Packages"
mapfile -t debs < <(find "$build_dir" -name '*.deb')
[[ ${#debs[@]} -eq 1 ]] || { echo "package.sh: expected one package in $build_dir, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failed=0
fail() {
  echo "package.sh: $*" | awk -f scripts/wrap.awk
  failed=1
}

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
# The menu entry and the metainfo are named by the application's id.
metainfo=$(grep -E '^\./usr/share/metainfo/[^/]+\.metainfo\.xml$' <<<"$contents" || true)
app_id=$(basename "${metainfo:-none.metainfo.xml}" .metainfo.xml)
expected=(
  ./usr/bin/tolvexusb ./usr/bin/tolvexusb-decode ./usr/bin/tolvexusb-logger ./usr/bin/tolvexusb-sim
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml"
  ./usr/share/icons/hicolor/scalable/apps/tolvexusb.svg
  ./usr/share/man/man1/tolvexusb.1.gz ./usr/share/man/man1/tolvexusb-decode.1.gz
  ./usr/share/man/man1/tolvexusb-logger.1.gz ./usr/share/man/man1/tolvexusb-sim.1.gz
  ./usr/share/doc/tolvexusb/copyright ./usr/share/doc/tolvexusb/changelog.gz
  ./usr/lib/systemd/user/tolvexusb-logger.service
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tolvexusb.png")
done
for path in "${expected[@]}"; do
  grep -qxF -- "$path" <<<"$contents" || fail "$deb lacks $path"
done
# Nothing from the build or test tree may slip in.
unexpected=$(grep -vE '^\./(usr/(bin/.*|lib/(systemd/(user/.*)?)?|share/((applications|icons|man|doc|metainfo)/.*)?)?)?$' <<<"$contents" || true)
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
desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop" || fail "desktop entry invalid"
# Software centres show the newest release: the one packaged.
newest=$(grep -o -m 1 '<release version="[^"]*"' "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" || true)
[[ $newest == "<release version=\"$(field Version)\"" ]] ||
  fail "the metainfo's newest release is not $(field Version): ${newest:-none}"
appstreamcli validate-tree --no-net "$unpacked" || fail "metainfo, desktop entry or icons do not fit together"
for size in 16 32 48 64 128 256; do
  png="$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/tolvexusb.png"
  [[ -f $png ]] || continue
  [[ $(file -b "$png") == *"PNG image data, $size x $size,"* ]] || fail "$png is not a ${size}x${size} PNG"
done
# The unit starts the program where the package puts it.
grep -qx 'ExecStart=/usr/bin/tolvexusb-logger' "$unpacked/usr/lib/systemd/user/tolvexusb-logger.service" ||
  fail "the logger's unit does not start /usr/bin/tolvexusb-logger"
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$page is not a gzip file"
done
for program in tolvexusb-decode tolvexusb-logger tolvexusb-sim; do
  [[ -x $unpacked/usr/bin/$program ]] || continue
  "$unpacked/usr/bin/$program" --help >/dev/null || fail "$program --help failed"
done


# The programs as shipped: stripped and hardened.
for program in "$unpacked"/usr/bin/*; do
  [[ $(file -b "$program") == *", stripped"* ]] || fail "$program is not stripped"
done
# Control-flow protection marks a program only when every object linked into it carries the mark,
# the C library's start files included; Debian 12's do not (its own /usr/bin/ls shows "no"), so
# there the check can only fail. The code is still compiled with -fcf-protection.
cf_check=()
start_file=$(c++ -print-file-name=Scrt1.o)
if ! readelf -n "$start_file" | grep -q 'x86 feature:.*IBT'; then
  cf_check=(--nocfprotection)
  echo "package.sh: $start_file has no control-flow protection mark, so neither can the programs" |
    awk -f scripts/wrap.awk
fi
hardening-check "${cf_check[@]}" "$unpacked"/usr/bin/* || fail "hardening-check: a check says no (above)"

# lintian's verdict on the package as a whole; an error or a warning fails the build.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports errors or warnings (above)"

[[ $failed -eq 0 ]] || exit 1
echo "package.sh: $deb"
echo "  Depends: $depends"
