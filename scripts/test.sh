#!/usr/bin/env bash
# Set-up, build and all tests: the project's one test command.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900

# The XML reader under libFuzzer, AddressSanitizer and UBSan, for a bounded minute.
./scripts/fuzz.sh 60
