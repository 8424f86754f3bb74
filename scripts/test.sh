#!/usr/bin/env bash
# Set-up, build and all tests: the project's one test command.
#
# The optimised build with warnings as errors (build/) makes what the run
# command and the benchmarks use: the service, its tools, the test-support
# libraries and tava-ini, and the benchmarks; not the test programs. The
# sanitizer build (build-sanitize/, AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors) makes everything but the
# benchmarks, the test code compiled without optimisation, and the whole suite
# runs in it. Then the XML reader is fuzzed for a minute.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
started=$(date +%s)
# The time each step took, for the summary at the end.
steps=()
step_done() { steps+=("$1 $(( $(date +%s) - step_started )) s"); step_started=$(date +%s); }
step_started=$started

./scripts/setup.sh
step_done setup

jobs=$(nproc)
# The run command configures build/ the same way.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_WERROR=ON -DTAVA_TESTS=OFF
cmake --build build -j "$jobs"
step_done "optimised build"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_WERROR=ON \
  -DTAVA_SANITIZE=address,undefined
cmake --build build-sanitize -j "$jobs"
step_done "sanitizer build"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 900
step_done tests

# The XML reader under libFuzzer, AddressSanitizer and UBSan, for a bounded minute.
./scripts/fuzz.sh 60
step_done fuzzing

printf 'test: %s\n' "${steps[@]}"
echo "test: all passed in $(( $(date +%s) - started )) s"
