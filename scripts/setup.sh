#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the game needs.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev libglew-dev
  xvfb xauth x11-utils
  liblua5.1-0-dev zlib1g-dev libpng-dev libbullet-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev
  clang libclang-rt-14-dev fonts-dejavu-core libfreetype-dev
  xdotool libx11-dev
  ninja-build lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
