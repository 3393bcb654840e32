#!/usr/bin/env bash
# Installs what is missing, builds Korvent and its programs, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVENT_WERROR=ON -DKORVENT_BENCH=OFF
cmake --build "$BUILD_DIR" -j"$(nproc)"

# The page view needs a display: the whole suite runs under a virtual one.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
