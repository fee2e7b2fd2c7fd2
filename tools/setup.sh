#!/usr/bin/env bash
# The one list of Debian packages the project needs, in a fixed order.
# `setup.sh build` wants what building and running the viewer needs;
# `setup.sh package` adds what `cpack -G DEB` needs; `setup.sh test` (the
# default) adds to that the tools of the tests, benchmarks, fuzzers and the
# package's checks. As root the missing ones are installed;
# otherwise the one command that would install exactly them is printed
# (with sudo only where there is a sudo) and the script stops.
set -euo pipefail

# FreeType, libpng, zlib and libsixel draw the pixel view and the PNG export; fonts-pc
# holds the IBM VGA font they draw with.
BUILD_PACKAGES=(g++ cmake ninja-build libncurses-dev libarchive-dev libfreetype-dev libpng-dev zlib1g-dev libsixel-dev fonts-pc)
# dpkg-shlibdeps works out the package's dependencies; cpack finds the
# binaries for it with file.
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev tmux procps python3 less zip clang libclang-rt-dev
               "${PACKAGE_PACKAGES[@]}" lintian man-db git ansilove kitty xvfb x11-apps)

case "${1:-test}" in
  build) wanted=("${BUILD_PACKAGES[@]}") ;;
  package) wanted=("${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  test) wanted=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [build|package|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  case "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)" in
    ii*) ;;
    *) missing+=("$package") ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  echo "Missing packages. Run this, then try again:"
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
else
  echo "Missing packages. Run this as root, then try again:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
