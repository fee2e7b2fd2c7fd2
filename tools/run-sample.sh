#!/usr/bin/env bash
# Builds the viewer and opens the shipped sample (or the file given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build build --target huepager
exec ./build/huepager "${@:-samples/huepager-sample.ans}"
