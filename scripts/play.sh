#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it. Arguments go to the game,
# e.g. scripts/play.sh --headless --autoplay 2
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zumi zumi-server
exec ./build/app/zumi "$@"
