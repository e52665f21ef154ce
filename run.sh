#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Options pass through:
#   ./run.sh --headless --frames=120
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh release >/dev/null
exec build/src/main/lumarel "$@"
