#!/usr/bin/env bash
# Configures and builds kmdta into build/; arguments go to cmake (e.g. -DKMDTA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
