#!/usr/bin/env bash
# Set-up, build and all tests: the project's one test command.
#
# Everything is built optimised with warnings as errors (build/, which the
# run command and the benchmarks use), and once more with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-sanitize/), in which the whole suite
# runs. Then the XML reader is fuzzed for a minute.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
started=$(date +%s)

./scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_WERROR=ON
cmake --build build -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_WERROR=ON \
  -DTAVA_SANITIZE=address,undefined
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 900

# The XML reader under libFuzzer, AddressSanitizer and UBSan, for a bounded minute.
./scripts/fuzz.sh 60

echo "test: all passed in $(( $(date +%s) - started )) s"
