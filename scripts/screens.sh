#!/usr/bin/env bash
# Draws the game's screens in a real window under Xvfb (OpenGL through Mesa), in both
# languages, into build/screens/ (or the folder given), makes their contact sheet and
# copies it to docs/screens/contact-sheet.png. Needs a plain build (build/).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/screens}"
test_app="$here/build/tests/test_app"
[ -x "$test_app" ] || { echo "build first: cmake --build build --target test_app" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png
export ZUMI_SCREENS_DIR="$out" SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 720x1280x24" "$test_app" --gtest_filter='*ScreensTest*'
"$test_app" --gtest_filter='ScreensContactSheet.*'
mkdir -p "$here/docs/screens"
cp "$out/contact-sheet.png" "$here/docs/screens/contact-sheet.png"
echo "screens in $out, contact sheet in docs/screens/contact-sheet.png"
