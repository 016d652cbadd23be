#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks that it holds what a
# user of the package needs beside the programs: the manual pages, the bash
# completion, the desktop metadata, and the library's headers and pkg-config file.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] || fail "no package written"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for wanted in \
  ./usr/share/man/man1/pellionctl.1 \
  ./usr/share/man/man1/pellion-setter.1 \
  ./usr/share/man/man8/pellion-service.8 \
  ./usr/share/bash-completion/completions/pellionctl \
  ./usr/share/metainfo/invalid.norvane.PellionSetter.metainfo.xml \
  ./usr/share/applications/pellion-setter.desktop \
  ./usr/include/tidewell/client_api.h \
  ./usr/include/tidewell/types.h; do
  grep -qx -- "$wanted" <<<"$contents" || fail "$wanted is not in the package"
done
grep -q '/pkgconfig/client_api_shared.pc$' <<<"$contents" || fail "the pkg-config file is not in the package"
echo "ok: $(basename "$deb")"
