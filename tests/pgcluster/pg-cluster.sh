#!/usr/bin/env bash
# A private PostgreSQL cluster for the server-store tests: its own folder under /tmp, reachable only
# through a Unix socket in that folder, no fsync. "start STATE" writes the libpq connection string to
# STATE/conninfo; "stop STATE" stops the cluster and removes its folder.
# initdb refuses to run as root, so as root the cluster belongs to the postgres account.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state folder}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL server programs not found (scripts/install-deps.sh installs them)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  [ -f "$state/dir" ] || return 0
  local dir
  dir=$(cat "$state/dir")
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  rm -f "$state/dir" "$state/conninfo"
}

case "$action" in
  start)
    mkdir -p "$state"
    stop_cluster  # a cluster left by an interrupted run
    # Short path: a Unix socket's path is limited to about 100 bytes.
    dir=$(mktemp -d /tmp/qarn-pg.XXXXXX)
    echo "$dir" >"$state/dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    chmod 700 "$dir"
    # Each run its own port, so that two clusters never meet even in a shared socket folder.
    port=$((20000 + $$ % 20000))
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # One role must give its password, as on a clinic's server, for the tests of the password box.
    sed -i '1i local all qarn_password_test scram-sha-256' "$dir/data/pg_hba.conf"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=$port -c fsync=off \
          -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    echo "host=$dir port=$port user=postgres dbname=postgres" >"$state/conninfo"
    echo "cluster at $dir, port $port"
    ;;
  stop)
    stop_cluster
    ;;
  *)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
