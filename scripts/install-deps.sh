#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Quick when everything is present: dpkg is asked first, apt only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev libcups2-dev libcurl4-openssl-dev libzip-dev libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  cups cups-client cups-bsd poppler-utils python3 xvfb xauth
  clang libclang-rt-14-dev
  fonts-dejavu-core zbar-tools locales
  libreoffice-writer-nogui libreoffice-calc-nogui python3-uno
  dpkg-dev lintian
  qt6-l10n-tools qt6-tools-dev
  libzint-dev libqpdf-dev zxing-cpp-tools glabels
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
