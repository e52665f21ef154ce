#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test and check.
# With CI set, also builds the sanitizer configuration and runs the unit and rendered tests there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh release
export SDL_VIDEODRIVER=offscreen
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
if [ -n "${CI:-}" ]; then
  scripts/build.sh asan
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --parallel "$(nproc)" -L unit --timeout 900)
  # The rendered tests, so that a leak or overflow of ours in the renderer is caught. Mesa's
  # libraries are loaded before the program: a driver unloaded before the leak check leaves
  # blocks that nothing points at any more and frames without names, which no suppression could
  # tell from ours. The suppressions name the driver's libraries only.
  lib="/usr/lib/$(gcc -print-multiarch)"
  preload=""
  for f in dri/swrast_dri.so libEGL_mesa.so.0 libGLX_mesa.so.0; do
    if [ -e "$lib/$f" ]; then preload="$preload${preload:+:}$lib/$f"; fi
  done
  (cd build-asan && LD_PRELOAD="$preload" ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 \
    LSAN_OPTIONS="suppressions=$PWD/../.ci/lsan-gl-driver.supp" \
    ctest --output-on-failure --parallel "$(nproc)" -L gl --timeout 900)
fi
