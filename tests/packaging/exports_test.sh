#!/usr/bin/env bash
# The library exports exactly the functions its public header declares, and
# the READMEs count them right: every "N C functions" in a given README is
# the number exported, and every "N under the version node `NODE`" the number
# exported under that node.
# Usage: exports_test.sh LIBRARY HEADER README...
set -euo pipefail
library=$1 header=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }

# name@@NODE of each function the library defines for its users.
exported=$(nm -D --defined-only --with-symbol-versions "$library" | awk '$2 == "T" { print $3 }' | sort)
[ -n "$exported" ] || fail "$library exports no function"
names=$(sed 's/@.*//' <<<"$exported")
declared=$(grep -oE '^TW_API [^(]*\btw_[a-z_]+\(' "$header" | sed -E 's/.*\b(tw_[a-z_]+)\(/\1/' | sort)
[ "$names" = "$declared" ] || fail "exports and declarations differ:"$'\n'"$(diff <(echo "$declared") <(echo "$names") || true)"
count=$(wc -l <<<"$names")

for readme in "$@"; do
  stated=$(grep -oE '\b[0-9]+ C functions\b' "$readme" | sort -u || true)
  [ -n "$stated" ] || fail "$readme does not say how many C functions the library has"
  [ "$stated" = "$count C functions" ] || fail "$readme says ${stated//$'\n'/, }; the library exports $count"
  while read -r number node; do
    [ -n "$number" ] || continue
    actual=$(grep -c "@@$node\$" <<<"$exported" || true)
    [ "$number" = "$actual" ] || fail "$readme says $number under $node; the library exports $actual there"
  done < <(grep -oE '\b[0-9]+ under the version node `[A-Z0-9_]+`' "$readme" | sed -E 's/ under the version node `(.*)`/ \1/' || true)
done
echo "ok: $count functions"
