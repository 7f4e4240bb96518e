#!/usr/bin/env bash
# The guide's backup and restore: pg_dump (custom format) of a database a server is writing to, pg_restore
# into an empty one, and a server on the restored copy. Accounts, sessions and results come back as they were
# when the dump began; the running totals kept by triggers are not counted twice; new results and a result
# sent again under its id behave as before.
#
#   backup_restore_test.sh SERVER SOURCE_DIR     (PIMLOW_TEST_DATABASE_URL: from scripts/test-postgres.sh)
set -euo pipefail
server="$1"
source_dir="$2"
if [ -z "${PIMLOW_TEST_DATABASE_URL:-}" ]; then
  echo "backup and restore: needs the test cluster: run it through scripts/test-postgres.sh run ctest ..." >&2
  exit 1
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/pimlow-backup-XXXXXX")"
original="backup_original_$$"
restored="backup_restored_$$"
url_of() { sed "s#^postgresql:///[^?]*#postgresql:///$1#" <<<"$PIMLOW_TEST_DATABASE_URL"; }
server_pid=""
finish() {
  if [ -n "$server_pid" ]; then kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  psql --quiet "$PIMLOW_TEST_DATABASE_URL" -c "DROP DATABASE IF EXISTS $original" -c "DROP DATABASE IF EXISTS $restored" \
    >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT
status=0
fail() {
  echo "backup and restore: $*"
  status=1
}

port=""
# On a port below the range the system hands out to outgoing connections; on another if that one is taken.
start_server() {  # DATABASE
  local attempt tries
  for attempt in 1 2 3 4 5; do
    port=$((10000 + RANDOM % 20000))
    env DATABASE_URL="$(url_of "$1")" HOST=127.0.0.1 PORT="$port" DATA_DIR="$work/data" \
      DIST_DIR="$source_dir/web/dist" SESSION_SECRET="backup test" "$server" >>"$work/server.log" 2>&1 &
    server_pid=$!
    tries=0
    until curl --silent --output /dev/null "http://127.0.0.1:$port/"; do
      tries=$((tries + 1))
      if ! kill -0 "$server_pid" 2>/dev/null || [ "$tries" -gt 200 ]; then break; fi
      sleep 0.05
    done
    if kill -0 "$server_pid" 2>/dev/null && [ "$tries" -le 200 ]; then return; fi
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  done
  cat "$work/server.log"
  exit 1
}
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}
call() {  # METHOD PATH [BODY]: the status, then the body
  local args=(--silent --request "$1" --write-out '\n%{http_code}' --cookie "$work/cookies" --cookie-jar "$work/cookies")
  if [ -n "${3:-}" ]; then args+=(-H 'Content-Type: application/json' --data "$3"); fi
  curl "${args[@]}" "http://127.0.0.1:$port$2"
}
expect() {  # STATUS METHOD PATH [BODY]
  local got
  got="$(call "${@:2}")"
  [ "${got##*$'\n'}" = "$1" ] || fail "$2 $3 answered ${got##*$'\n'}, not $1: ${got%$'\n'*}"
}
exercises() {
  call GET /api/results | head -n 1 | grep -o '"exercises":[0-9]*' | head -n 1 | cut -d: -f2
}
result() {  # ID
  echo '{"level":1,"lesson":1,"note":"Re","correct":false,"timedOut":false,"attempts":2,"responseTimeMs":1500,"octaves":"1","key":"G","mode":"major","id":"'"$1"'"}'
}
ids=(3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c71 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c72 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c73)

psql --quiet "$PIMLOW_TEST_DATABASE_URL" -c "CREATE DATABASE $original" -c "CREATE DATABASE $restored" >/dev/null
start_server "$original"
expect 201 POST /api/auth/register '{"username":"Student Sam","password":"correct horse battery"}'
for id in "${ids[@]}"; do expect 201 POST /api/results "$(result "$id")"; done

# The backup is taken while the server runs, as the guide's nightly one would be.
pg_dump --format=custom --file="$work/pimlow.dump" --dbname="$(url_of "$original")"
expect 201 POST /api/results "$(result 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c74)"
stop_server

pg_restore --no-owner --exit-on-error --dbname="$(url_of "$restored")" "$work/pimlow.dump"
start_server "$restored"
session="$(call GET /api/auth/session | head -n 1)"
[ "$session" = '{"loggedIn":true,"username":"Student Sam"}' ] || fail "the session did not come back: $session"
[ "$(exercises)" = 3 ] || fail "the restored summary counts $(exercises) exercises, not the 3 of the backup"
expect 201 POST /api/results "$(result "${ids[0]}")"
[ "$(exercises)" = 3 ] || fail "a result sent again under its id was stored again after the restore"
expect 201 POST /api/results "$(result 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c75)"
[ "$(exercises)" = 4 ] || fail "a new result after the restore is not counted once: $(exercises)"
expect 200 POST /api/auth/logout '{}'
expect 200 POST /api/auth/login '{"username":"student sam","password":"correct horse battery"}'
stop_server

if [ "$status" -eq 0 ]; then echo "backup and restore: the restored database serves as the original did"; fi
exit "$status"
