#!/usr/bin/env bash
# Builds the Debian package: build/skyvane-installer_<version>_<arch>.deb (or in $BUILD_DIR).
# Depends is worked out from the shared libraries the executable links (dpkg-shlibdeps).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target skyvane-installer sky_resources sky_install_files
cd "$build"
cpack -G DEB -B "$build"
ls "$build"/skyvane-installer_*.deb
