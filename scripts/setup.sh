#!/usr/bin/env bash
# Installs every Debian package the project needs and the npm packages of the
# JavaScript client tests. Idempotent: quick when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev fonts-dejavu-core
  libboost-dev libboost-system-dev
  libssl-dev openssl
  libsqlite3-dev sqlite3
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  chromium
  # the AR view's image tracking: only the OpenCV modules it uses
  libopencv-core-dev libopencv-imgproc-dev libopencv-features2d-dev libopencv-calib3d-dev
  libopencv-videoio-dev libopencv-imgcodecs-dev libopencv-video-dev
  # the fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizers
  clang-16 libclang-rt-16-dev llvm-16
  # the style check (scripts/check-style.sh): the formatter and the linter of the same clang
  clang-format-16 clang-tidy-16
  # the unity batches' name check (scripts/check-unity.py)
  python3 universal-ctags
  # the server's PostgreSQL store: libpq for zumi-server, the server itself only for the tests,
  # which start their own in a temporary folder (the Debian package's cluster service is not used)
  postgresql libpq-dev
  # the side-by-side benchmark only (bench/redis_side_by_side.sh): never needed to play or test;
  # the script starts its own redis-server on a free loopback port (the package's service is not used)
  redis-server redis-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node.js may come from another source that bundles npm; only ask Debian when it is absent.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The JavaScript test packages, each from its own lock file; again only when the lock is newer
# than what npm last installed. The browser tests drive the Debian chromium above: no browser
# is ever downloaded.
for package in tests/js tests/browser; do
  dir="$here/$package"
  [ -f "$dir/package-lock.json" ] || continue
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
done
