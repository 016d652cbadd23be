#!/usr/bin/env bash
# Runs the program's main job from the given build folder.
set -euo pipefail
build=${1:-build}
echo "Nothing to run yet in $build: the window and the service come next."
