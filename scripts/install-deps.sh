#!/usr/bin/env bash
# Installs everything Vexcap needs to build, run and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
APT=(apt-get -o DPkg::Lock::Timeout=600 -y -q)
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libzstd-dev libx11-dev libxext-dev libxcb1-dev libx11-xcb-dev libxdamage-dev libxi-dev
  libpulse-dev libmagick++-6.q16-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb openbox xdotool x11-utils imagemagick fonts-wqy-microhei
  pulseaudio pulseaudio-utils sox netpbm libjpeg-turbo-progs
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO "${APT[@]}" update
  $SUDO "${APT[@]}" install --no-install-recommends "${missing[@]}"
fi
