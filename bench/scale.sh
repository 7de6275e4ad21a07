#!/usr/bin/env bash
# How the program scales with the size of the debit list, in one sitting:
#
#   bench/scale.sh [N ...]                 (default: 100000 500000 1000000)
#   KMDTA=PATH/kmdta BASELINE=PATH/kmdta bench/scale.sh 100000
#
# For each N and each of the program and the baseline a demo database (`kmdta demo DIR
# --entries N`, made by that program), and on a fresh copy of it each time:
#   sepa     the SEPA run (`kmdta sepa DB --ui batch`), as bench/sepa_run.cpp runs it
#   collect  `kmdta collect DB --table Rechnungen --link Adressen=AdresseOid` on a copy whose
#            list was emptied, so that every invoice is collected again
#   window   `kmdta gui DB --screenshot F.png` offscreen: the time until the picture is written
#   copy     `kmdta db copy DB NEW.kdb`: the whole database into a new file
#   floor    the run's row work done set-based by sqlite3 in one transaction (mark, backup and
#            archive copies, mandate dates, invoice confirmations and bookings, deletion of the
#            list), and the XML of one file of N debits through the payment library alone
#            (paylib_bench with PAYLIB_BENCH_DEBITS=N, when built: its time per file, as Google
#            Benchmark reports it; the bench writes the file again for two seconds and holds
#            its N debits in memory, so neither its process time nor its peak memory is the
#            file's): what no program can do faster
# Each line gives wall seconds and peak resident memory (/usr/bin/time). Temporary folders go
# on exit. Needs the sqlite3 command (scripts/install-deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prog=${KMDTA:-}
if [ -z "$prog" ]; then
  if [ -x build-bench/kmdta ]; then prog=build-bench/kmdta; else prog=build/kmdta; fi
fi
prog=$(readlink -f "$prog")
baseline=${BASELINE:+$(readlink -f "$BASELINE")}
paylib=$(ls "$(dirname "$prog")"/paylib_bench 2>/dev/null || true)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 500000 1000000)
work=$(mktemp -d "${TMPDIR:-/tmp}/kmdta-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

results=()
# measure LABEL OPERATION N COMMAND...: one line of the table
measure() {
  local label=$1 op=$2 n=$3
  shift 3
  if /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1; then
    read -r wall kb <"$work/time"
    results+=("$(printf '%-8s %9s  %-10s %8.2f %9.1f' "$op" "$n" "$label" "$wall" "$((kb / 1024))")")
  else
    results+=("$(printf '%-8s %9s  %-10s   failed (see below)' "$op" "$n" "$label")")
    tail -5 "$work/out" >&2
  fi
}

# The storage table of a host table, by the catalogue.
tbl() { echo "t$(sqlite3 "$1" "SELECT id FROM _kal_tables WHERE name_key = lower('$2')")"; }

floor_sql() {
  local db=$1 l b a adr inv pay cols
  l=$(tbl "$db" KMDTA_Lastschriften)
  b=$(tbl "$db" KMDTA_LastschriftenSicherung)
  a=$(tbl "$db" KMDTA_LastschriftenArchiv)
  adr=$(tbl "$db" Adressen)
  inv=$(tbl "$db" Rechnungen)
  pay=$(tbl "$db" Rechnungszahlungen)
  cols=$(sqlite3 "$db" "SELECT group_concat('c' || pos, ',') FROM _kal_fields f JOIN _kal_tables t \
    ON t.id = f.table_id WHERE t.name_key = 'kmdta_lastschriften'")
  local oid="'{' || upper(hex(randomblob(16))) || '}'"
  cat <<SQL
BEGIN;
UPDATE $l SET c2 = 'OK', c21 = 'E2E-' || rid;
INSERT INTO $b(oid, $cols) SELECT $oid, $cols FROM $l;
INSERT INTO $a(oid, $cols) SELECT $oid, $cols FROM $l;
UPDATE $adr SET c12 = julianday('now') - 2415018.5 WHERE oid IN (SELECT c18 FROM $l);
UPDATE $inv SET c6 = 'Lastschrift ' || date('now'), c4 = c3
  WHERE oid IN (SELECT substr(c9, 1, 38) FROM $l);
INSERT INTO $pay(oid, c0, c1, c2, c3) SELECT $oid, c12, c5, c12, 'Lastschrift' FROM $l;
DELETE FROM $l;
COMMIT;
SQL
}

fresh() { # a fresh copy of the demo without the files of an earlier run
  rm -rf "$work/demo/AddOns" "$work/demo/demo.kdb-wal" "$work/demo/demo.kdb-shm"
  cp "$work/pristine.kdb" "$work/demo/demo.kdb"
}
for n in "${sizes[@]}"; do
  programs=()
  [ -n "$baseline" ] && programs+=("baseline=$baseline")
  programs+=("program=$prog")
  for p in "${programs[@]}"; do
    label=${p%%=*} exe=${p#*=}
    # Each program measured on the demo it makes itself: a database of another version
    # carries the indexes of that version (or gets them when it is first opened).
    rm -rf "$work/demo" "$work/pristine.kdb"
    "$exe" demo "$work/demo" --entries "$n" >/dev/null
    cp "$work/demo/demo.kdb" "$work/pristine.kdb"
    fresh
    measure "$label" sepa "$n" "$exe" sepa "$work/demo/demo.kdb" --ui batch
    fresh
    sqlite3 "$work/demo/demo.kdb" "DELETE FROM $(tbl "$work/demo/demo.kdb" KMDTA_Lastschriften)"
    measure "$label" collect "$n" "$exe" collect "$work/demo/demo.kdb" --table Rechnungen \
      --link Adressen=AdresseOid
    fresh
    measure "$label" window "$n" "$exe" gui "$work/demo/demo.kdb" --screenshot "$work/window.png"
    rm -f "$work/copy.kdb"*
    measure "$label" copy "$n" "$exe" db copy "$work/pristine.kdb" "$work/copy.kdb"
    rm -f "$work/copy.kdb"*
  done
  fresh
  floor_sql "$work/demo/demo.kdb" >"$work/floor.sql"
  measure sqlite3 floor-db "$n" sqlite3 "$work/demo/demo.kdb" ".read $work/floor.sql"
  if [ -n "$paylib" ]; then
    pushd "$work" >/dev/null
    if PAYLIB_BENCH_DEBITS="$n" "$paylib" --benchmark_format=json >"$work/paylib.json" \
      2>"$work/out"; then
      # "real_time" of the one benchmark, in its "time_unit" (ms)
      ms=$(sed -n 's/^ *"real_time": \([0-9.e+]*\),$/\1/p' "$work/paylib.json" | head -1)
      results+=("$(printf '%-8s %9s  %-10s %8.2f %9s' floor-xml "$n" paylib \
        "$(awk -v ms="$ms" 'BEGIN { print ms / 1000 }')" -)")
    else
      results+=("$(printf '%-8s %9s  %-10s   failed (see below)' floor-xml "$n" paylib)")
      tail -5 "$work/out" >&2
    fi
    popd >/dev/null
  fi
  rm -rf "$work/demo" "$work/pristine.kdb"
done

printf '%-8s %9s  %-10s %8s %9s\n' operation N program "wall s" "peak MB"
printf '%s\n' "${results[@]}"
echo "program:  $prog"
[ -n "$baseline" ] && echo "baseline: $baseline"
cd "$root"
