#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need. Idempotent.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  desktop-file-utils libglib2.0-bin
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev libxkbcommon-dev libxcb1-dev
  libsqlite3-dev zlib1g-dev libminizip-dev
  libpq-dev postgresql
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool trayer fonts-wqy-microhei poppler-utils sqlite3
  fonts-hanazono fonts-symbola
  openbox dbus
  # the power-cut test: an ext4 image on a loop device
  e2fsprogs mount util-linux
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
# Archive tests read our backups with Info-ZIP's unzip; the archive benchmark compares with zip -6.
archive_tools=(zip unzip)
missing_tools=()
for p in "${archive_tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing_tools+=("$p")
done
if [ ${#missing_tools[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing_tools[@]}"
fi
