#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test and check.
# With CI set, also builds the sanitizer configuration and runs the unit tests there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh release
export SDL_VIDEODRIVER=offscreen
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
if [ -n "${CI:-}" ]; then
  scripts/build.sh asan
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --parallel "$(nproc)" -L unit --timeout 900)
fi
