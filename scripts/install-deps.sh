#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the programs need.
# Works as root or through sudo; does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
    libsqlcipher-dev sqlcipher sqlite3
    mdbtools-dev libglib2.0-dev
    libfreexl-dev libxlsxwriter-dev zlib1g-dev
    libarchive-dev libcurl4-openssl-dev libssl-dev
    libboost-stacktrace-dev qtkeychain-qt6-dev
    fonts-liberation fonts-dejavu-core
    xvfb xauth imagemagick poppler-utils python3-openpyxl python3-aiosmtpd
    dpkg-dev desktop-file-utils help2man lintian
    python3 openssl
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
