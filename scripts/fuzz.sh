#!/usr/bin/env bash
# Builds the picture fuzz target (tests/fuzz) with clang's libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer in its own build directory,
# and runs it for the given number of seconds from the seed corpus in
# tests/fuzz/corpus. The inputs it finds on the way are kept in the build
# directory, never in the sources. A finding (a crash, a sanitizer's report, a
# leak, an input that takes longer than the timeout or more memory than the
# limit) stops the run, fails it, and is saved as BUILD/findings/<kind>-<hash>;
# run the target on that file alone to see it again.
#
#   fuzz.sh BUILD_DIRECTORY SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:?seconds to run}

scripts/install-deps.sh clang-16 libclang-rt-16-dev llvm-16
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DDUSKLINE_FUZZ=ON -DDUSKLINE_BUILD_TESTS=OFF
cmake --build "$build" -j "${JOBS:-2}" --target picture_fuzzer

mkdir -p "$build/corpus" "$build/findings"
# The target leaves out pictures above 4 megapixels, so an input takes well
# under a second; a picture whose decoding fails may still ask for a 2 GiB
# image first (never touched), which the memory limit allows. Memory that
# cannot be had comes back as null, as it does without the sanitizer.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-16
# The decoders' complaints about bad data fill the log: shown here are the
# fuzzer's progress and, after a finding, the end of the log.
log="$build/fuzz.log"
status=0
"$build/tests/fuzz/picture_fuzzer" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -dict=tests/fuzz/picture.dict -artifact_prefix="$build/findings/" -print_final_stats=1 \
    "$build/corpus" tests/fuzz/corpus >"$log" 2>&1 || status=$?
grep -E '^(INFO|#[0-9]+ +(INITED|DONE|pulse)|Done|stat::)' "$log" || true
if [ "$status" -ne 0 ]; then
    echo "picture_fuzzer found something (status $status); the end of $log:"
    tail -n 150 "$log"
    ls -l "$build/findings"
fi
exit "$status"
