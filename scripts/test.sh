#!/usr/bin/env bash
# Builds Varnek and runs every test: the whole program, then the core again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure --timeout 120 -j "$jobs"

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNEK_CORE_ONLY=ON \
    -DCMAKE_CXX_FLAGS="$sanitizers" >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure --timeout 120 -j "$jobs"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEK_CORE_ONLY=ON \
    -DVARNEK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build build-fuzz
ctest --test-dir build-fuzz --output-on-failure --timeout 180 -L fuzz
