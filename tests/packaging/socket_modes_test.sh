#!/usr/bin/env bash
# What the texts say of the system socket's folder and socket modes is what
# the socket unit that makes them sets: each text, where it names the system
# socket's folder mode, names the unit's.
# Usage: socket_modes_test.sh SOCKET_UNIT TEXT...
set -euo pipefail
unit=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

folder=$(sed -n 's/^DirectoryMode=//p' "$unit")
socket=$(sed -n 's/^SocketMode=//p' "$unit")
[ -n "$folder" ] && [ -n "$socket" ] || fail "$unit sets no DirectoryMode or SocketMode"

for text in "$@"; do
  # The lines from the system socket's path to the next blank line or page
  # paragraph: where its modes are told.
  told=$(awk '/\/run\/pellion\/service\.sock/ { inside = 1 } inside { print } /^ *$|^\.(TP|PP|SH)/ { inside = 0 }' "$text")
  grep -q "folder $folder" <<<"$told" || fail "$text does not say the system socket's folder is $folder"
  grep -q "socket $socket" <<<"$told" || fail "$text does not say the system socket is $socket"
  others=$(grep -Eo 'folder 0[0-7]{3}' <<<"$told" | grep -vx "folder $folder" || true)
  [ -z "$others" ] || fail "$text says $others beside the system socket; the unit makes it $folder"
done
echo "ok: folder $folder, socket $socket"
