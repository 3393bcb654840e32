#!/usr/bin/env bash
# Installs what is missing, builds Korvent, creates the demo course in a
# working folder (./course unless given) and starts Korvent there.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$BUILD_DIR" -j"$(nproc)"

course=${1:-$top/course}
BUILD_DIR="$BUILD_DIR" bash scripts/make-demo-course.sh "$course"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here. To run Korvent under a virtual one:"
    echo "  cd \"$course\" && xvfb-run -a -s '-screen 0 1280x1024x24' \"$top/$BUILD_DIR/shell/Korvent\""
    exit 0
fi
cd "$course"
exec "$top/$BUILD_DIR/shell/Korvent"
