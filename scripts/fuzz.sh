#!/usr/bin/env bash
# `make fuzz`: runs the libFuzzer targets of the sanitizer build (build-asan:
# clang, ASan and UBSan, configured by the Makefile) for a bounded time each
# (FUZZ_SECONDS, default 30). FUZZ_TARGETS picks some of the targets
# (space-separated), e.g. to run them one per core in parallel. Every sanitizer
# finding stops the run. New inputs go to build-asan/fuzz/corpus/<target>; the
# seed corpus in fuzz/corpus is only read. A finding stops the script and
# leaves the input in build-asan/fuzz/crashes. One input taking 60 s counts
# as a hang (a shorter limit trips when a busy machine starves the run).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
build=${ASAN_BUILD:-build-asan}
read -r -a targets <<< "${FUZZ_TARGETS:-frame_decoder config_parser toml_text_guard netlink_messages}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "fuzz.sh: $build is not configured; run 'make fuzz'" >&2
  exit 1
fi
cmake --build "$build" --target "${targets[@]/#/libfuzzer_}"

for target in "${targets[@]}"; do
  echo "fuzzing $target for ${seconds}s"
  "$build/fuzz/libfuzzer_$target" -max_total_time="$seconds" -max_len=8192 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/crashes/$target-" "$build/fuzz/corpus/$target" "fuzz/corpus/$target"
done
echo "fuzzing done: no findings"
