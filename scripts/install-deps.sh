#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the programs need.
# Works as root or through sudo; does nothing when everything is already there.
# "install-deps.sh fuzz" adds clang 19 and its libFuzzer and sanitizer runtimes for the fuzz targets (fuzz/).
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
if [ "${1:-}" = fuzz ]; then
    packages+=(clang-19 libclang-rt-19-dev)
fi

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
