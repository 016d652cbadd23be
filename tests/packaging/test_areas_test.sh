#!/usr/bin/env bash
# The README's list of test areas names every CTest test the tree defines by
# a plain name (the fuzz targets' tests, named by pattern, it names as such).
# Usage: test_areas_test.sh README CMAKELISTS...
set -euo pipefail
readme=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

names=$(grep -hoE 'add_test\(NAME [a-z0-9_]+([[:space:]]|$)' "$@" | awk '{ print $2 }' | sort -u)
[ -n "$names" ] || fail "no tests found in $*"
missing=()
for name in $names; do
  grep -q -- "\`$name\`" "$readme" || missing+=("$name")
done
[ ${#missing[@]} -eq 0 ] || fail "$readme does not name the test(s): ${missing[*]}"
echo "ok: $(wc -l <<<"$names") tests named"
