#!/usr/bin/env bash
# Installs everything reviv needs to build, run and test on Debian 12.
# Idempotent: packages already present are skipped by apt, and apt-get update
# runs only when a package is actually missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libzip-dev libfreexl-dev libxlsxwriter-dev libcpp-httplib-dev
  libbenchmark-dev sqlite3 clang-format
  fonts-wqy-microhei
  # Qt's own Chinese texts (dialog buttons, file dialogs)
  qt6-translations-l10n
  xvfb xauth imagemagick
  # the tray test: a notification area under Xvfb and a real pointer click on it
  trayer xdotool
  # independent readers of what the exports write, and the spreadsheet application for .xls
  python3-openpyxl libreoffice-calc-nogui libreoffice-writer-nogui
  # a real browser that runs the generated map pages headless
  chromium
  # GDAL's ogrinfo reads back the GeoJSON and KML exports
  gdal-bin
  # HTTPS: Qt's TLS backend loads OpenSSL; the tests make a certificate with its tool
  libssl3 libssl-dev openssl
  # bench_import times it beside our reader on the same workbooks
  xlsx2csv
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
