#!/usr/bin/env bash
# Builds and starts the program from its run directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/run/qarn
