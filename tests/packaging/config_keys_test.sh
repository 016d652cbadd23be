#!/usr/bin/env bash
# The configuration file's manual page names, in bold, every key the
# configuration parser accepts: the key lists it passes to
# reject_unknown_keys, which refuses any other key.
# Usage: config_keys_test.sh PAGE PARSER_SOURCE...
set -euo pipefail
page=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

keys=$(grep -h 'reject_unknown_keys(' "$@" | grep -o '{[^}]*}' | grep -o '"[a-z_]*"' | tr -d '"' | sort -u)
[ -n "$keys" ] || fail "no accepted keys found in $*"

# Bold runs of the rendered page (overstruck characters), split into words;
# no hyphenation, so a key is never split across lines.
bold=$(groff -man -Tascii -P-c -rHY=0 "$page" 2>/dev/null \
  | perl -ne 'while (/((?:([^\x08])\x08\2)+)/g) { (my $run = $1) =~ s/.\x08//g; print "$run\n" }' \
  | tr -c 'a-z0-9_\n' '\n' | sort -u)

missing=$(comm -23 <(echo "$keys") <(echo "$bold"))
[ -z "$missing" ] || fail "$page does not name the accepted key(s): $(echo $missing)"
echo "ok: $(wc -l <<<"$keys") keys in $page"
