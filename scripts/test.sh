#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest. The CI runs it: the
# tests must be built (a missing test package fails) and a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DKMDTA_BUILD_TESTS=ON -DKMDTA_WERROR=ON
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
