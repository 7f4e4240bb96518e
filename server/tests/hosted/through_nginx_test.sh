#!/usr/bin/env bash
# The hosted set-up as the guide in README.md builds it, on this machine: Debian's nginx with the shipped
# site on a port other than 443 and a self-signed certificate for an internal name, and two instances
# behind it on the test cluster, each on a listening socket held for it as its socket unit holds it
# (server/tests/hosted/socket_holder.pl). A user signs up, signs in and posts a result through nginx,
# over HTTP/2 and HTTP/1.1; then both instances are restarted one after the other, as the guide's
# rolling restart does it, while results are posted: every post is answered 201 and stored once.
#
#   through_nginx_test.sh SERVER SOURCE_DIR     (PIMLOW_TEST_DATABASE_URL: from scripts/test-postgres.sh)
set -euo pipefail
server="$1"
source_dir="$2"
if [ -z "${PIMLOW_TEST_DATABASE_URL:-}" ]; then
  echo "through nginx: needs the test cluster: run it through scripts/test-postgres.sh run ctest ..." >&2
  exit 1
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name="pimlow.school.internal"

work="$(mktemp -d "${TMPDIR:-/tmp}/pimlow-nginx-XXXXXX")"
schema="nginx_test_$$"
pids=()
finish() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  psql --quiet "$PIMLOW_TEST_DATABASE_URL" -c "DROP SCHEMA IF EXISTS $schema CASCADE" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT
status=0
fail() {
  echo "through nginx: $*"
  status=1
}

wait_for() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then return 1; fi
    sleep 0.05
  done
}

# A port below the range the system hands out to outgoing connections, which nothing listens on. Another
# program may still take it before nginx binds it: the set-up is then made again on other ports.
free_port() {
  local port
  while :; do
    port=$((10000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
}

# Two instances on one database, as the guide's settings file has them, each on a port held for it.
holders=()
ports=()
start_instances() {
  local i
  holders=()
  ports=()
  for i in 0 1; do
    mkdir -p "$work/data$i" "$work/run$i"
    rm -f "$work/run$i/port"
    env DATABASE_URL="$PIMLOW_TEST_DATABASE_URL&options=-csearch_path%3D$schema" PUBLIC_ORIGIN="$origin" \
      SESSION_SECRET="through nginx" DATA_DIR="$work/data$i" DIST_DIR="$source_dir/web/dist" \
      perl "$here/socket_holder.pl" 0 "$work/run$i" "$server" >>"$work/server$i.log" 2>&1 &
    holders+=($!)
    wait_for test -s "$work/run$i/port" || { cat "$work/server$i.log"; exit 1; }
    ports+=("$(cat "$work/run$i/port")")
  done
}
stop_instances() {
  kill -TERM "${holders[@]}" 2>/dev/null || true
  wait "${holders[@]}" 2>/dev/null || true
}

# The shipped site with this machine's ports and paths; loopback only. Each change must find its line.
site="$source_dir/packaging/hosted/nginx-pimlow.conf"
nginx="$(command -v nginx || echo /usr/sbin/nginx)"
nginx_pid=""
start_nginx() {
  sed -e "s/pimlow\.example\.org/$name/g" \
    -e "s/listen 443 ssl/listen 127.0.0.1:$https_port ssl/" -e "s/listen \[::\]:443 ssl/listen [::1]:$https_port ssl/" \
    -e "s/listen 80;/listen 127.0.0.1:$http_port;/" -e "s/listen \[::\]:80;/listen [::1]:$http_port;/" \
    -e "s#/etc/ssl/certs/pimlow.pem#$work/pimlow.pem#" -e "s#/etc/ssl/private/pimlow.key#$work/pimlow.key#" \
    -e "s/127\.0\.0\.1:47101/127.0.0.1:${ports[0]}/" -e "s/127\.0\.0\.1:47102/127.0.0.1:${ports[1]}/" \
    "$site" >"$work/pimlow-site.conf"
  local line
  for line in "listen 127.0.0.1:$https_port ssl" "listen [::1]:$https_port ssl" "listen 127.0.0.1:$http_port;" \
    "ssl_certificate $work/pimlow.pem" "server 127.0.0.1:${ports[0]}" "server 127.0.0.1:${ports[1]}" \
    'proxy_set_header Host $http_host;'; do
    grep -qF -- "$line" "$work/pimlow-site.conf" || { echo "through nginx: the shipped site has no line for: $line"; exit 1; }
  done
  cat >"$work/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log info;
events { worker_connections 256; }
http {
    access_log $work/nginx/access.log;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    include $work/pimlow-site.conf;
}
CONF
  "$nginx" -t -q -e "$work/nginx/error.log" -p "$work/nginx" -c "$work/nginx.conf"
  "$nginx" -e "$work/nginx/error.log" -p "$work/nginx" -c "$work/nginx.conf" -g 'daemon off;' &
  nginx_pid=$!
  wait_for nginx_ready
}
# Up once its workers run, or failed once it has ended (a port taken).
nginx_ready() {
  if ! kill -0 "$nginx_pid" 2>/dev/null; then return 0; fi
  [ -s "$work/nginx/nginx.pid" ]
}

# The certificate of an internal name, self-signed as the guide makes it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$name" -addext "subjectAltName=DNS:$name" \
  -keyout "$work/pimlow.key" -out "$work/pimlow.pem" 2>/dev/null
mkdir -p "$work/nginx"
chmod 755 "$work"
psql --quiet "$PIMLOW_TEST_DATABASE_URL" -c "CREATE SCHEMA $schema" >/dev/null
for attempt in 1 2 3 4 5; do
  https_port="$(free_port)"
  http_port="$(free_port)"
  origin="https://$name:$https_port"
  start_instances
  start_nginx || true
  if kill -0 "$nginx_pid" 2>/dev/null; then break; fi
  stop_instances
  if [ "$attempt" = 5 ]; then
    cat "$work/nginx/error.log"
    exit 1
  fi
done
pids+=("${holders[@]}" "$nginx_pid")

# The instance on `port` answers its public name directly (the guide's check of one instance).
answers() {
  [ "$(curl --silent --max-time 5 --output /dev/null --write-out '%{http_code}' -H "Host: $name:$https_port" \
    "http://127.0.0.1:$1/api/auth/session")" = 200 ]
}
for port in "${ports[@]}"; do wait_for answers "$port" || { cat "$work"/server*.log; fail "an instance does not answer"; exit 1; }; done

# Through nginx, as a browser: the name resolves to this machine and the certificate is trusted.
jar="$work/cookies"
keep_cookies=yes
site_curl() {
  local jar_args=(--cookie "$jar")
  if [ "$keep_cookies" = yes ]; then jar_args+=(--cookie-jar "$jar"); fi
  curl --silent --show-error --max-time 20 --cacert "$work/pimlow.pem" --resolve "$name:$https_port:127.0.0.1" \
    "${jar_args[@]}" "$@"
}
call() {  # METHOD PATH [BODY]: prints the status, then the body
  local method="$1" path="$2" body="${3:-}"
  local args=(--request "$method" --write-out '\n%{http_code}' -H "Origin: $origin")
  if [ -n "$body" ]; then args+=(-H 'Content-Type: application/json' --data "$body"); fi
  site_curl "${args[@]}" "$origin$path"
}
expect() {  # STATUS METHOD PATH [BODY]
  local want="$1"
  shift
  local got
  got="$(call "$@")"
  if [ "${got##*$'\n'}" != "$want" ]; then fail "$1 $2 answered ${got##*$'\n'}, not $want: ${got%$'\n'*}"; fi
}

session="$(call GET /api/auth/session)"
[ "$session" = $'{"loggedIn":false}\n200' ] || fail "the session through nginx answered: $session"
expect 201 POST /api/auth/register '{"username":"Teacher Tess","password":"correct horse battery"}'
expect 200 POST /api/auth/logout '{}'
expect 200 POST /api/auth/login '{"username":"teacher tess","password":"correct horse battery"}'
result='{"level":1,"lesson":1,"note":"Do","correct":true,"timedOut":false,"attempts":1,"responseTimeMs":900,"octaves":"1","key":"C","mode":"major"}'
expect 201 POST /api/results "${result%\}},\"id\":\"$(cat /proc/sys/kernel/random/uuid)\"}"
summary="$(site_curl --http1.1 "$origin/api/results")"
grep -q '"exercises":1' <<<"$summary" || fail "the result posted is not in the summary: $summary"
[ "$(site_curl --output /dev/null --write-out '%{http_version} %{http_code}' "$origin/")" = "2 200" ] ||
  fail "the interface is not served over HTTP/2"
location="$(curl --silent --output /dev/null --write-out '%{http_code} %{redirect_url}' -H "Host: $name" \
  "http://127.0.0.1:$http_port/practice")"
[ "$location" = "301 https://$name/practice" ] || fail "plain HTTP is not sent to HTTPS: $location"
for i in 0 1; do
  grep -q ' info POST /api/' "$work/server$i.log" || fail "instance $i served no request through nginx"
done

# A rolling restart while four clients post results: one instance at a time, the next once the first
# answers.
poster() {
  local code keep_cookies=no
  while [ ! -e "$work/stop-posting" ]; do
    code="$(call POST /api/results "${result%\}},\"id\":\"$(cat /proc/sys/kernel/random/uuid)\"}" | tail -n 1)" || true
    echo "${code:-000}" >>"$work/posts"
  done
}
started_again() {
  [ "$(cat "$work/run$1/pid")" != "$2" ]
}
poster_pids=()
for _ in 1 2 3 4; do
  poster &
  poster_pids+=($!)
done
sleep 1
for i in 0 1; do
  before="$(cat "$work/run$i/pid")"
  kill -TERM "$before"
  wait_for started_again "$i" "$before" || fail "instance $i was not started again"
  wait_for answers "${ports[$i]}" || fail "instance $i does not answer after its restart"
done
sleep 1
touch "$work/stop-posting"
wait "${poster_pids[@]}"
posts="$(wc -l <"$work/posts")"
refused="$(grep -vcx 201 "$work/posts" || true)"
stored="$(psql --quiet --tuples-only --no-align "$PIMLOW_TEST_DATABASE_URL" -c "SELECT count(*) FROM $schema.results")"
echo "through nginx: $posts results posted during the rolling restart, $refused not answered 201, $stored stored"
[ "$refused" = 0 ] || fail "posts were refused during the rolling restart: $(sort "$work/posts" | uniq -c | tr '\n' ' ')"
[ "$stored" = "$((posts + 1))" ] || fail "$stored results stored for $((posts + 1)) acknowledged"
for i in 0 1; do
  grep -q ' info stopping on signal 15' "$work/server$i.log" || fail "instance $i was not restarted"
done

if [ "$status" -ne 0 ]; then
  for log in "$work"/server*.log "$work/nginx/error.log"; do
    echo "--- $log"
    tail -n 40 "$log"
  done
fi
exit "$status"
