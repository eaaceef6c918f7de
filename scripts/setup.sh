#!/usr/bin/env bash
# Installs (Debian packages only) what the build, the tests and the main job
# need, then configures and builds both modules: for Debian's python3, and
# for Python 3.12 when this machine has one with headers.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$ROOT"

PACKAGES=(build-essential cmake ninja-build pybind11-dev python3 python3-dev python3-pytest python3-pytest-timeout python3-hypothesis
          python3-matplotlib python3-selenium chromium chromium-driver)
missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}" >&2
    $sudo apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" >&2
fi

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B "$BUILD_DIR" -DORV_PYTHON="$PYTHON" -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$BUILD_DIR" -j"$jobs" >&2
if python312="$(find_python312)"; then
    cmake -S . -B "$BUILD_DIR_312" -DORV_PYTHON="$python312" -DCMAKE_BUILD_TYPE=Release >&2
    cmake --build "$BUILD_DIR_312" -j"$jobs" >&2
fi
