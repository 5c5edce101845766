#!/usr/bin/env bash
# Builds everything and packs the run directory into the release archive
# dist/qarn-<version>-linux-x86_64.tar.gz (one folder qarn/), with its SHA-256 sum beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
rm -rf build/package
cpack -G TGZ --config build/CPackConfig.cmake -B build/package
mkdir -p dist
for archive in build/package/qarn-*.tar.gz; do
  name=$(basename "$archive")
  cp "$archive" "dist/$name"
  (cd dist && sha256sum "$name" >"$name.sha256")
  echo "dist/$name"
done
