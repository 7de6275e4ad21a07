#!/usr/bin/env bash
# Installs what is missing, builds, runs every test through ctest, and then the checks of
# format and clang-tidy (HACKING.md). The CI runs it: the tests must be built (a missing test
# package fails), a compiler warning fails the build, and a file that differs from
# clang-format's output or a clang-tidy finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DKMDTA_BUILD_TESTS=ON -DKMDTA_WERROR=ON

failed=()
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)") ||
  failed+=("tests")
if ! cmake --build build --target check-format; then
  failed+=("format")
  echo "Format: some files differ from clang-format's output (listed above). Fix with" \
       "'cmake --build build --target format', then review and commit the changes." >&2
fi
if ! scripts/tidy.sh build; then
  failed+=("tidy")
  echo "Tidy: clang-tidy has findings (listed above). Fix the code; see HACKING.md," \
       "'Formatting and checks'." >&2
fi
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "Tests, format and tidy: all passed."
