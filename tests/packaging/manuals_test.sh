#!/usr/bin/env bash
# The manual pages render without a warning, and each names every option its
# program's --help lists.
# Usage: manuals_test.sh PAGE PROGRAM [PAGE PROGRAM]...
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

while [ $# -ge 2 ]; do
  page=$1 program=$2
  shift 2
  [ -s "$page" ] || fail "$page is missing or empty"
  text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$page.warnings") || fail "man -l $page"
  [ ! -s "$page.warnings" ] || { cat "$page.warnings" >&2; fail "warnings while rendering $page"; }
  for option in $(ASAN_OPTIONS=detect_leaks=0 "$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$page does not mention $option"
  done
  echo "ok: $page"
done
