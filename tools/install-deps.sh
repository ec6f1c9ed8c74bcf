#!/usr/bin/env bash
# Installs the distribution packages the build and the tests need, and only those that are missing.
set -euo pipefail
packages=(
  cmake make g++ pkg-config gzip
  libsdl2-dev libpng-dev zlib1g-dev libgif-dev libwebp-dev
  libexpat1-dev nlohmann-json3-dev libzstd-dev tiled
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  console-data
  clang libclang-rt-14-dev tcc
  xvfb xauth xdotool x11-utils libx11-dev libxext-dev openbox
  libxml2-utils
  dpkg-dev man-db desktop-file-utils
  emscripten binaryen chromium
)
# node for the browser build and its tests: the distribution's, unless the machine already has
# one. npm comes with the machine's node (the browser tests' packages are installed from their
# lockfile with it); the distribution's npm is not used.
command -v node >/dev/null || packages+=(nodejs)
# Without Debian's packaging there is nothing to ask which packages are there: say in one line
# what the build needs, under Debian's names, and go on when the tools that CMake itself cannot
# do without are on the PATH (CMake leaves out a part whose library it does not find, and says so).
if ! command -v dpkg-query >/dev/null; then
  absent=()
  for tool in cmake make g++ pkg-config gzip; do
    command -v "$tool" >/dev/null || absent+=("$tool")
  done
  line="install-deps.sh: no dpkg-query, so no Debian packages to check; the build and its tests need these, or your system's equivalents: ${packages[*]}"
  [ ${#absent[@]} -eq 0 ] && { echo "$line" >&2; exit 0; }
  echo "$line; not on the PATH: ${absent[*]}" >&2
  exit 1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
