#!/usr/bin/env bash
# A release build of kmdta, its code laid out by a profile of the program's main job:
#
#   scripts/build-release.sh [DIR [TARGET...]]   (default: build-release, every target)
#   scripts/build-release.sh --configure-only DIR   (configures DIR as a release, builds nothing)
#
# 1. builds the program and the payment library instrumented (KMDTA_PGO=GENERATE);
# 2. trains them: a SEPA run over a demo host database with 20,000 entries and the recovery
#    of that run, and both instruments over the small demo with its refused entries;
# 3. builds again in the same folder with the counts of that training (KMDTA_PGO=USE).
#
# With another compiler than GCC the result is a plain Release build (cmake/Pgo.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
# What users and the benchmarks get: optimised, without the tests and without the test-only
# hooks (cmake/TestHooks.cmake), so that no environment variable moves "now" or loads another
# payment library. tests/release configures a build with these options and checks that.
release=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DKMDTA_BUILD_TESTS=OFF -DKMDTA_TEST_HOOKS=OFF)
if [ "${1:-}" = "--configure-only" ]; then
  cmake -S . -B "${2:?--configure-only DIR}" "${release[@]}" >/dev/null
  exit 0
fi
build=${1:-build-release}
shift || true
scripts/fetch-sqlite.sh || true  # without it the build uses the system SQLite
jobs=$(nproc)

echo "build-release: instrumented build in $build"
cmake -S . -B "$build" "${release[@]}" -DKMDTA_PGO=GENERATE >/dev/null
find "$build" -name '*.gcda' -delete  # counts of an older build would be added to
cmake --build "$build" --parallel "$jobs" --target kmdta sevdta30

echo "build-release: training run"
train=$(mktemp -d)
trap 'rm -rf "$train"' EXIT
# Status 1 is the program's "nothing done" (the recovery refuses while entries wait, say);
# anything else means the instrumented program is broken.
run() {
  local status=0
  "$build/kmdta" "$@" --ui batch --answer yes >"$train/log" 2>&1 || status=$?
  if [ "$status" -gt 1 ]; then
    echo "build-release: training step 'kmdta $*' failed with status $status:" >&2
    tail -5 "$train/log" >&2
    exit 1
  fi
}
"$build/kmdta" demo "$train/bulk" --entries 20000 >/dev/null
"$build/kmdta" demo "$train/small" >/dev/null
run sepa "$train/bulk/demo.kdb"
run recover-sepa "$train/bulk/demo.kdb"
run sepa "$train/small/demo.kdb"
run sepa "$train/small/demo.kdb" --instrument transfers

echo "build-release: optimised build in $build"
cmake -S . -B "$build" "${release[@]}" -DKMDTA_PGO=USE >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
