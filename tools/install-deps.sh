#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-svg-dev qt6-pdf-dev qt6-webengine-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libssl-dev openssl zlib1g-dev unzip libcurl4-openssl-dev
  libxml2-dev libxml2-utils libxmlsec1-dev libxmlsec1-openssl xmlsec1
  libpodofo-dev libpodofo-utils poppler-utils qpdf
  libical-dev libxlsxwriter-dev libqrencode-dev
  libhunspell-dev hunspell-es hunspell-en-us hunspell-ca hunspell-de-de hunspell-fr
  mdbtools xdg-utils
  libgmime-3.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-client python3-aiosmtpd
  fpc lua5.4 xvfb xauth fonts-dejavu-core
  # Chinese and Japanese glyphs for reports printed in those languages; fonts as wide as
  # Arial, Times New Roman and Courier New for templates that name them.
  fonts-wqy-microhei fonts-liberation2
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
