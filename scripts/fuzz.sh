#!/usr/bin/env bash
# `make fuzz`: builds the fuzz targets with clang and libFuzzer in build-fuzz
# and runs each for a bounded time (FUZZ_SECONDS, default 30). FUZZ_TARGETS
# picks some of the targets (space-separated), e.g. to run them one per core in
# parallel. Every sanitizer finding stops the run. New inputs go to
# build-fuzz/corpus/<target>; the seed corpus in fuzz/corpus is only read.
# A crash stops the script and leaves the input in build-fuzz/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
build=build-fuzz
read -r -a targets <<< "${FUZZ_TARGETS:-frame_decoder config_parser toml_text_guard netlink_messages}"
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLION_FUZZ=ON \
  -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzzing $target for ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build/crashes/$target-" "$corpus" "fuzz/corpus/$target"
done
echo "fuzzing done: no crashes"
