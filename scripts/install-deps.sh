#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent and quiet: when everything is present it prints nothing and
# touches nothing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6-dev
  qt6-qpa-plugins libqt6opengl6-dev
  libicu-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # independent programs the tests use to check our output
  python3 python3-xlrd python3-olefile python3-msoffcrypto-tool
  libspreadsheet-writeexcel-perl libole-storage-lite-perl
  libxml2-utils poppler-utils unzip zip sox icu-devtools
  libreoffice-calc-nogui python3-uno
  # headless browser that runs the script of a saved HTML page
  chromium
  # media: Qt's ffmpeg backend plays WAV headless
  libqt6multimedia6 qt6-image-formats-plugins
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
