#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ and
# runs each for SECONDS (default 600), two at a time, at low priority.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 60 fuzz_expression
#
# Each target starts from its seeds in fuzz/corpus/<target>/ (with the words of
# fuzz/<target>.dict where there is one) and keeps what it learns in
# build-fuzz/corpus/<target>/. A crash, leak, time-out or sanitizer report is written to
# build-fuzz/findings/<target>/ and makes the script fail; the log of each run and its
# number of executions are in build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
all=(fuzz_expression fuzz_table_setting fuzz_list_view_json fuzz_csv_import fuzz_paylib
     fuzz_dtaus_text)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

scripts/install-deps.sh
need=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKMDTA_SANITIZE=address,undefined -DKMDTA_FUZZ=ON >/dev/null
nice -n 10 cmake --build build-fuzz --parallel 2 --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/logs

run() {
  local t="$1" corpus="build-fuzz/corpus/$1" findings="build-fuzz/findings/$1"
  local dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  mkdir -p "$corpus" "$findings"
  # -rss_limit_mb: an input that makes memory grow without bound is a finding, too.
  nice -n 19 "build-fuzz/$t" "$corpus" "fuzz/corpus/$t" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dict[@]}" >"build-fuzz/logs/$t.log" 2>&1
}

failed=0
pending=("${targets[@]}")
while ((${#pending[@]})); do
  pids=()
  names=()
  for t in "${pending[@]:0:2}"; do
    run "$t" &
    pids+=($!)
    names+=("$t")
  done
  pending=("${pending[@]:2}")
  for i in "${!pids[@]}"; do
    t="${names[$i]}"
    if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/logs/$t.log" | tail -1)
    echo "$t: $status, ${runs:-?} executions in ${seconds} s (build-fuzz/logs/$t.log)"
  done
done
exit "$failed"
