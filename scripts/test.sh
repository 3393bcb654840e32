#!/usr/bin/env bash
# Installs what is missing, builds Korvent and its programs, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Tests that show dates, numbers or Qt's own texts also run under the locale
# of a Russian classroom (their "_ru" variants).
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

BUILD_DIR=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVENT_WERROR=ON -DKORVENT_BENCH=OFF
cmake --build "$BUILD_DIR" -j"$(nproc)"

# The page view needs a display: the whole suite runs under a virtual one.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
