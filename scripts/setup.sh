#!/usr/bin/env bash
# Sets up a Debian machine for brimor, builds it, and plays or tests.
#
#   bash scripts/setup.sh play [brimor options]   install what is missing, build (Release), run the game
#   bash scripts/setup.sh test                    install what is missing, build (Debug + sanitizers), run every test
#
# Installing needs root (or sudo) and is skipped when every package is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libbullet-dev librecast-dev libenet-dev nlohmann-json3-dev libssl-dev libsqlite3-dev libfribidi-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libstb-dev libcpp-httplib-dev libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

mode="${1:-}"
[ $# -gt 0 ] && shift
case "$mode" in
  play)
    install_missing
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMOR_TESTS=OFF -DBRIMOR_BENCH=OFF
    cmake --build build/release -j "$(jobs)" --target brimor
    exec build/release/app/brimor "$@"
    ;;
  test)
    install_missing
    cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMOR_SANITIZE=ON -DBRIMOR_BENCH=OFF
    cmake --build build/debug -j "$(jobs)"
    ctest --test-dir build/debug --output-on-failure -j "$(jobs)" --timeout 600
    ;;
  *)
    echo "usage: bash scripts/setup.sh play [brimor options] | test" >&2
    exit 2
    ;;
esac
