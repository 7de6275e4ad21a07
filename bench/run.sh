#!/usr/bin/env bash
# Builds and runs every benchmark under bench/ (executables named *_bench) in a Release
# build of its own; extra arguments go to each benchmark (e.g. --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KMDTA_BENCH_BUILD:-build-bench}
targets=$(sed -n 's/^add_executable(\([A-Za-z0-9_]*_bench\).*/\1/p' bench/CMakeLists.txt)
if [ -z "$targets" ]; then
  echo "No benchmark in bench/CMakeLists.txt." >&2
  exit 1
fi
# The release build as users get it: profile-guided, with SQLite compiled in.
# shellcheck disable=SC2086
scripts/build-release.sh "$build" $targets
for t in $targets; do
  echo "== $t"
  "$build/$t" "$@"
done
