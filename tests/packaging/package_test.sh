#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks that it holds what a
# user of the package needs beside the programs (the manual pages, the bash
# completion, the desktop metadata, the library's headers and pkg-config
# file), and that Debian's own checker, lintian, finds no error in it or in its
# -dbgsym package.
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
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for wanted in \
  ./usr/share/man/man1/pellionctl.1.gz \
  ./usr/share/man/man1/pellion-setter.1.gz \
  ./usr/share/man/man5/pellion-service.toml.5.gz \
  ./usr/share/man/man8/pellion-service.8.gz \
  ./usr/share/doc/pellion-parameter-setter/copyright \
  ./usr/share/doc/pellion-parameter-setter/changelog.gz \
  ./usr/share/bash-completion/completions/pellionctl \
  ./usr/share/metainfo/invalid.norvane.PellionSetter.metainfo.xml \
  ./usr/share/applications/pellion-setter.desktop \
  ./usr/include/tidewell/client_api.h \
  ./usr/include/tidewell/types.h \
  "./usr/lib/$arch/pkgconfig/client_api_shared.pc"; do
  grep -qx -- "$wanted" <<<"$contents" || fail "$wanted is not in the package"
done
grep -q "^\./usr/lib/$arch/libclient_api_shared\.so\.1" <<<"$contents" || fail "the library is not in /usr/lib/$arch"

# The library's shlibs entry and the loader's trigger.
dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$work" ./shlibs ./triggers || fail "no shlibs or triggers file"
grep -q '^libclient_api_shared 1 pellion-parameter-setter' "$work/shlibs" || fail "shlibs: $(cat "$work/shlibs")"
grep -qx 'activate-noawait ldconfig' "$work/triggers" || fail "triggers: $(cat "$work/triggers")"

# Stripped programs; their symbols in the -dbgsym package, by build id.
debug=$(find "$work" -maxdepth 1 -name '*-dbgsym_*.ddeb')
[ -n "$debug" ] || fail "no -dbgsym package written"
dpkg-deb -x "$deb" "$work/root"
debug_contents=$(dpkg-deb -c "$debug")
for program in pellion-setter pellion-service pellionctl; do
  file -L "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  id=$(file -L "$work/root/usr/bin/$program" | sed -n 's/.*BuildID\[sha1\]=\([0-9a-f]*\).*/\1/p')
  grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$debug_contents" \
    || fail "no debug symbols of $program (build id $id)"
done

# Errors fail; kept warnings are listed in packaging/README.md.
lintian --no-cfg --fail-on error "$deb" "$debug" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
cat "$work/lintian.log"
echo "ok: $(basename "$deb") $(basename "$debug")"
