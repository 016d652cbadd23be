#!/usr/bin/env bash
# Installs the build under a temporary prefix and builds a C program against
# the installed client library with nothing but `pkg-config --cflags --libs`,
# as a program outside the tree would; then runs it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER [EXTRA_C_FLAGS...]
set -euo pipefail
build=$1 source=$2 cc=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

pc=$(find "$work/prefix" -name client_api_shared.pc)
[ -n "$pc" ] || fail "no client_api_shared.pc installed"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
flags=$(pkg-config --cflags --libs client_api_shared) || fail "pkg-config does not know client_api_shared"
echo "pkg-config: $flags"
case "$flags" in *"$work/prefix"*) ;; *) fail "the flags do not point into the install prefix" ;; esac

# shellcheck disable=SC2086  # the flags are words
"$cc" -std=c11 -Wall -Wextra -Werror "$@" "$source/consumer.c" $flags -o "$work/consumer" || fail "compile and link"
LD_LIBRARY_PATH=$(pkg-config --variable=libdir client_api_shared) \
  PELLION_SERVICE_SOCKET="$work/nobody.sock" "$work/consumer" || fail "the program against the installed library"
echo "ok"
