#!/usr/bin/env bash
# Installs what is needed, builds the program, the simulated unit, the web stand-in and the
# gallery in Release and starts the program.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=build/release
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)" --target corvane-remote corvane-simunit corvane-webstandin corvane-gallery
exec "$build_dir/bin/corvane-remote" "$@"
