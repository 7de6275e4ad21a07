#!/usr/bin/env bash
# A throwaway PostgreSQL server for one test run (or one test program started by hand),
# reachable only through a Unix socket, so it clashes with no other server on the machine.
#
#   pg_server.sh start DIR   makes a cluster (user kmdta, no password) and starts it
#   pg_server.sh stop DIR    stops it and removes DIR with everything in it
#
# The server lives in DIR, or, when DIR is too long for a socket path or out of the server
# user's reach, in a folder of its own below /tmp; DIR/socket then names that folder. The
# socket folder is open to its owner alone (and root), which is why the cluster trusts
# whoever reaches the socket.
# Without server binaries, start writes the reason to DIR/unavailable and exits 0: the
# tests that need a server skip with that reason instead of failing.
# initdb and postgres refuse to run as root: as root, the server runs as "postgres" (or
# "nobody") and stays reachable for root's tests.
# KMDTA_PG_BINDIR names the folder of initdb, pg_ctl and postgres; without it the newest
# /usr/lib/postgresql/*/bin is taken.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
cmd=$1
dir=$(realpath -m -- "$2")
[ "$dir" != / ] || usage

# The folder of the server programs; empty when there is none.
bindir() {
    local d
    if [ -n "${KMDTA_PG_BINDIR:-}" ]; then
        d=$KMDTA_PG_BINDIR
    else
        d=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    fi
    if [ -n "$d" ] && [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && [ -x "$d/postgres" ]; then
        echo "$d"
    fi
}

# Runs a command as USER (as root) or as ourselves.
as_user() {
    local user=$1
    shift
    if [ "$(id -u)" -ne 0 ]; then
        "$@"
    elif command -v runuser >/dev/null; then
        runuser -u "$user" -- "$@"
    else
        setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups -- "$@"
    fi
}

# The folder that holds the cluster and the socket: DIR, or the one DIR/socket names.
server_folder() {
    if [ -f "$dir/socket" ]; then
        local srv
        srv=$(cat "$dir/socket")
        # Only a folder this script made: stop removes it.
        case "$srv" in
        /tmp/kmdta-pg.*) [[ "$srv" != */../* ]] && echo "$srv" && return ;;
        esac
        echo "$0: ignoring $dir/socket: $srv" >&2
    fi
    echo "$dir"
}

stop() {
    [ -d "$dir" ] || return 0
    local srv bin owner
    srv=$(server_folder)
    bin=$(bindir)
    if [ -n "$bin" ] && [ -f "$srv/data/postmaster.pid" ]; then
        owner=$(stat -c %U "$srv/data")
        (cd / && as_user "$owner" "$bin/pg_ctl" -D "$srv/data" -m fast -w -t 30 stop) ||
            (cd / && as_user "$owner" "$bin/pg_ctl" -D "$srv/data" -m immediate -w stop) ||
            echo "$0: the server in $srv/data did not stop" >&2
    fi
    rm -rf -- "$srv" "$dir"
}

# A folder the socket path fits into: "/.s.PGSQL.5432" after it within 107 bytes, and
# nothing postgresql.conf's list of socket folders would split or quote.
socket_path_fits() {
    local d=$1
    [ $((${#d} + 14)) -le 107 ] && [[ "$d" != *[,\'\\]* ]]
}

start() {
    stop  # what an interrupted run left behind
    mkdir -p -- "$dir"
    chmod 700 "$dir"
    local bin user srv
    bin=$(bindir)
    if [ -z "$bin" ]; then
        local reason="no PostgreSQL server programs (initdb, pg_ctl, postgres) in"
        reason+=" ${KMDTA_PG_BINDIR:-/usr/lib/postgresql/*/bin}"
        echo "$reason" >"$dir/unavailable"
        echo "$0: $reason; the tests that need a server skip"
        return 0
    fi
    user=$(id -un)
    if [ "$(id -u)" -eq 0 ]; then
        user=postgres
        id -u "$user" >/dev/null 2>&1 || user=nobody
        chown "$user" "$dir"
    fi
    srv=$dir
    if ! socket_path_fits "$srv" || ! as_user "$user" test -w "$srv" -a -x "$srv"; then
        srv=$(mktemp -d /tmp/kmdta-pg.XXXXXX)
        [ "$(id -u)" -ne 0 ] || chown "$user" "$srv"
        echo "$srv" >"$dir/socket"
    fi
    cd /  # the server user may not be allowed into the caller's folder
    if ! as_user "$user" "$bin/initdb" -D "$srv/data" -A trust -U kmdta --encoding=UTF8 \
        --locale=C --no-sync >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        echo "$0: initdb failed" >&2
        return 1
    fi
    # Set here rather than with pg_ctl -o, which hands its options to a shell.
    cat >>"$srv/data/postgresql.conf" <<EOF

# A throwaway server for tests: a Unix socket only, no TCP port; speed over durability.
listen_addresses = ''
unix_socket_directories = '$srv'
max_connections = 200
shared_buffers = 32MB
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
    if ! as_user "$user" "$bin/pg_ctl" -D "$srv/data" -l "$srv/data/server.log" -w -t 60 \
        start >/dev/null; then
        cat "$srv/data/server.log" >&2 || true
        echo "$0: the server did not start" >&2
        return 1
    fi
    echo "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') for tests: socket in $srv"
}

case "$cmd" in
start) start ;;
stop) stop ;;
*) usage ;;
esac
