#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=build/debug
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"

# CORVANE_SANITIZERS="thread address" runs the suite again under each sanitizer.
for sanitizer in ${CORVANE_SANITIZERS:-}; do
    sanitizer_dir="build/$sanitizer"
    cmake -S . -B "$sanitizer_dir" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZER="$sanitizer"
    cmake --build "$sanitizer_dir" --parallel "$(nproc)"
    ctest --test-dir "$sanitizer_dir" --output-on-failure --parallel "$(nproc)"
done
