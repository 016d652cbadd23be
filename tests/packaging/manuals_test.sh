#!/usr/bin/env bash
# The manual pages render without a warning, and each names every option its
# program's --help lists, and every option of each of its commands. A page
# given as "-" for the program (the configuration file's) is only rendered.
# Usage: manuals_test.sh PAGE PROGRAM|- [PAGE PROGRAM|-]...
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

help_of() { ASAN_OPTIONS=detect_leaks=0 "$@" --help; }

# The commands a --help text lists under "Subcommands:".
commands_in() { awk '/^Subcommands:/ { inside = 1; next } /^$/ { inside = 0 } inside && /^  [a-z]/ { print $1 }'; }

while [ $# -ge 2 ]; do
  page=$1 program=$2
  shift 2
  [ -s "$page" ] || fail "$page is missing or empty"
  text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$page.warnings") || fail "man -l $page"
  [ ! -s "$page.warnings" ] || { cat "$page.warnings" >&2; fail "warnings while rendering $page"; }
  # The footer holds the version and the date apart.
  footer=$(tail -n 1 <<<"$text")
  grep -Eq '[0-9]  +[A-Z][a-z]+ [0-9]{4}  ' <<<"$footer" || fail "$page: footer runs together: $footer"
  [ "$program" != - ] || { echo "ok: $page"; continue; }

  help=$(help_of "$program")
  for command in $(commands_in <<<"$help"); do
    grep -q -- "^ *$command\b" <<<"$text" || fail "$page does not describe the command $command"
    help+=$'\n'$(help_of "$program" "$command")
  done
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$page does not mention $option"
  done
  echo "ok: $page"
done
