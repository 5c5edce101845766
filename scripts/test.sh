#!/usr/bin/env bash
# Builds and runs every test (unit, window and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure -j2
