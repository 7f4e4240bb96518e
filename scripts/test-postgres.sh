#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests and benchmarks: in a temporary folder, listening
# only on a socket in that folder, owned by the `postgres` system user when run as root.
#
#   test-postgres.sh run COMMAND...   a cluster for the command's lifetime: PIMLOW_TEST_DATABASE_URL
#                                     names its database, PIMLOW_TEST_POSTGRES_DIR its folder, where
#                                     tests may make clusters of their own; all are stopped and
#                                     removed however the command ends, interrupted included
#   test-postgres.sh create DIR       makes and starts a cluster in DIR (absent or empty) and prints
#                                     the URL of its database "pimlow"
#   test-postgres.sh start|stop DIR   starts or stops (fast shutdown) the cluster in DIR
#   test-postgres.sh destroy DIR      stops it at once and removes DIR
set -euo pipefail

bin="$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)"
if [ -z "$bin" ]; then
  echo "test-postgres: PostgreSQL 15 is not installed (Debian's postgresql-15; scripts/setup.sh installs it)" >&2
  exit 1
fi

# initdb refuses root: as root the cluster belongs to the postgres system user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

create() {
  local dir="$1"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  # Others may reach the socket in it, nothing else.
  chmod 0711 "$dir"
  as_owner "$bin/initdb" --pgdata="$dir/data" --username=postgres --auth=trust --encoding=UTF8 --no-locale \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
max_connections = 200
EOF
  # fsync guards against a machine's crash, which no test makes; benchmarks keep it
  # (PIMLOW_POSTGRES_DURABLE=1), so that their figures are a real server's.
  if [ -z "${PIMLOW_POSTGRES_DURABLE:-}" ]; then
    printf 'fsync = off\nfull_page_writes = off\n' >>"$dir/data/postgresql.conf"
  fi
  start "$dir"
  as_owner "$bin/createdb" --host="$dir" --username=postgres pimlow
  echo "postgresql:///pimlow?host=$dir&user=postgres"
}

start() {
  as_owner "$bin/pg_ctl" --pgdata="$1/data" --log="$1/server.log" --wait --silent start >/dev/null
}

stop() {
  as_owner "$bin/pg_ctl" --pgdata="$1/data" --mode=fast --wait --silent stop >/dev/null
}

destroy() {
  local dir="$1" pid
  for pid in "$dir"/data/postmaster.pid "$dir"/*/data/postmaster.pid; do
    [ -f "$pid" ] || continue
    as_owner "$bin/pg_ctl" --pgdata="$(dirname "$pid")" --mode=immediate --wait --silent stop >/dev/null 2>&1 || true
  done
  rm -rf "$dir"
}

case "${1:-}" in
  run)
    shift
    dir="$(mktemp -d "${TMPDIR:-/tmp}/pimlow-postgres-XXXXXX")"
    trap 'destroy "$dir"' EXIT
    url="$(create "$dir")"
    echo "test-postgres: a throwaway cluster in $dir"
    # In the background, so that a signal to this script stops the command and then the cluster.
    PIMLOW_TEST_DATABASE_URL="$url" PIMLOW_TEST_POSTGRES_DIR="$dir" "$@" &
    child=$!
    trap 'kill -TERM "$child" 2>/dev/null || true' INT TERM HUP
    status=0
    wait "$child" || status=$?
    while kill -0 "$child" 2>/dev/null; do wait "$child" || status=$?; done
    exit "$status"
    ;;
  create) create "$2" ;;
  start) start "$2" ;;
  stop) stop "$2" ;;
  destroy) destroy "$2" ;;
  *)
    echo "usage: test-postgres.sh run COMMAND... | create|start|stop|destroy DIR" >&2
    exit 2
    ;;
esac
