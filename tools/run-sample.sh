#!/usr/bin/env bash
# Builds the viewer and opens the shipped sample (or the switches and file
# given: `tools/run-sample.sh /w samples/huepager-art.ans` opens the picture).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build build --target huepager
exec ./build/huepager "${@:-samples/huepager-sample.ans}"
