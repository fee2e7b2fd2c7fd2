#!/usr/bin/env bash
# Builds the viewer and opens the shipped sample (or the switches and file
# given: `tools/run-sample.sh /w samples/huepager-art.ans` opens the picture).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
# The viewer alone: the tests and benchmarks need packages it does not.
cmake --preset default -DHUEPAGER_TESTS=OFF -DHUEPAGER_BENCH=OFF >/dev/null
cmake --build build --target huepager
exec ./build/huepager "${@:-samples/huepager-sample.ans}"
