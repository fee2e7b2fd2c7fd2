#!/usr/bin/env bash
# Builds the viewer and opens the shipped sample (or the switches and file
# given: `tools/run-sample.sh /w samples/huepager-art.ans` opens the picture).
# The viewer runs in the caller's folder, so a file name given, and one typed
# at the load prompt, is found from there, as with the binary itself.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$repo"
  bash tools/setup.sh build
  # The viewer alone: the tests and benchmarks need packages it does not.
  cmake --preset default -DHUEPAGER_TESTS=OFF -DHUEPAGER_BENCH=OFF >/dev/null
  cmake --build build --target huepager
)
if [ $# -eq 0 ]; then
  set -- "$repo/samples/huepager-sample.ans"
fi
exec "$repo/build/huepager" "$@"
