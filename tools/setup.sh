#!/usr/bin/env bash
# Makes sure every package the build, the tests and the benchmarks need is
# installed, then configures the build directory. As root, missing packages
# are installed with apt-get; otherwise the one apt-get line is printed and
# the script stops.
set -euo pipefail

# Debian package -> a file that shows it is installed.
declare -A WANTED=(
  [g++]=/usr/bin/g++
  [cmake]=/usr/bin/cmake
  [ninja-build]=/usr/bin/ninja
  [libncurses-dev]=/usr/include/curses.h
  [libgtest-dev]=/usr/include/gtest/gtest.h
  [libbenchmark-dev]=/usr/include/benchmark/benchmark.h
  [tmux]=/usr/bin/tmux
  [clang]=/usr/bin/clang++
  [libclang-rt-dev]=/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a
  [python3]=/usr/bin/python3
  [less]=/usr/bin/less
  [procps]=/usr/bin/ps
)

missing=()
for package in "${!WANTED[@]}"; do
  [ -e "${WANTED[$package]}" ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run this, then try again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi
