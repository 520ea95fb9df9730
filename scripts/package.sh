#!/usr/bin/env bash
# Builds the programs and their Debian package: build/halvorn-pricing_<version>_<arch>.deb
# Install it with: sudo apt-get install -y ./build/halvorn-pricing_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh default
cpack -G DEB --config build/CPackConfig.cmake -B build
ls build/halvorn-pricing_*.deb
