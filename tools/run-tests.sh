#!/usr/bin/env bash
# Builds everything from nothing and runs every test: the memory-console
# unit tests and the whole-program tests of the real binary (standard
# output, pseudo-terminals and tmux panes).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
cmake --preset default -DHUEPAGER_TESTS=ON -DHUEPAGER_BENCH=ON
cmake --build build
ctest --preset default
