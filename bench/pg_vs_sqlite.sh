#!/usr/bin/env bash
# The SEPA run on the same demo database in both engines, side by side: an SQLite file and a
# database on a throwaway local PostgreSQL server (Unix socket, started and stopped here).
#
#   bash bench/pg_vs_sqlite.sh [N ...]     (default 100000; KMDTA=path of the program)
#
# For each N: `kmdta demo` makes the database, `kmdta db copy` puts a copy on the server,
# and `kmdta sepa DB --ui batch` runs once on each, timed with its peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
kmdta=$(realpath "${KMDTA:-build/kmdta}")
sizes=("$@")
((${#sizes[@]})) || sizes=(100000)
work=$(mktemp -d /tmp/kmdta-pgbench.XXXXXX)
server="$work/pg"
stop() { bash tests/support/pg_server.sh stop "$server" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap stop EXIT
bash tests/support/pg_server.sh start "$server" >/dev/null
[ -f "$server/unavailable" ] && { cat "$server/unavailable" >&2; exit 1; }
socket=$(cat "$server/socket" 2>/dev/null || echo "$server")
uri() { echo "postgresql:///$1?host=$socket&user=kmdta"; }

measure() { # label command...: prints "label seconds peak-MB", or the failure
  local label=$1; shift
  if /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1; then
    read -r wall kb <"$work/time"
    printf '%-12s %8.2f s %6d MB\n' "$label" "$wall" $((kb / 1024))
  else
    printf '%-12s failed:\n' "$label"
    tail -5 "$work/out"
  fi
}

for n in "${sizes[@]}"; do
  echo "N=$n"
  rm -rf "$work/lite" "$work/server"
  "$kmdta" demo "$work/lite" --entries "$n" >/dev/null
  # The server's run keeps its folders where it is started; the bank data go there too.
  mkdir -p "$work/server"
  cp -r "$work/lite/Bankdaten" "$work/server/"
  psql -q "$(uri postgres)" -c "CREATE DATABASE b$n"
  "$kmdta" db copy "$work/lite/demo.kdb" "$(uri "b$n")" >/dev/null
  measure sqlite "$kmdta" sepa "$work/lite/demo.kdb" --ui batch
  (cd "$work/server" && measure postgresql "$kmdta" sepa "$(uri "b$n")" --ui batch)
done
