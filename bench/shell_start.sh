#!/usr/bin/env bash
# Start-up of the desktop shell: from starting build/shell/pimlow to the page's load event in its window,
# and the resident memory once shown. Runs on the current display, or on a private Xvfb without one.
# Usage: bench/shell_start.sh [runs]   (the first run starts with an empty profile, the rest reuse it)
# EARLIER_SHELL=/path/to/pimlow (with its pimlow-server and dist beside it) measures an earlier build
# too, each run of it right after the same run of the current one, each with its own data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
work="$(mktemp -d)"
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1600x1200x24 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
fi
# Chromium refuses its sandbox as root; a user's run keeps it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

ms_of() { date -d "$1" +%s%3N; }  # a log time stamp in milliseconds since the epoch
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

printf '%-9s %-4s %10s %14s %16s %14s %18s\n' shell run load_ms server_up_ms server_listen_ms shell_rss_MiB \
  with_children_MiB
measure() {
  local name="$1" program="$2" run="$3"
  local log="$work/$name-run$run.log"
  : >"$log"
  local start pid shell_rss tree_rss
  start=$(date +%s%3N)
  XDG_DATA_HOME="$work/$name/data" XDG_CACHE_HOME="$work/$name/cache" XDG_CONFIG_HOME="$work/$name/config" \
    "$program" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q 'window shows' "$log" && break; sleep 0.05; done
  sleep 1  # let the first paint settle before reading memory
  shell_rss=$(rss_kb "$pid")
  tree_rss=$shell_rss
  for child in $(pgrep -P "$pid"); do
    tree_rss=$((tree_rss + $(rss_kb "$child")))
    for grandchild in $(pgrep -P "$child"); do tree_rss=$((tree_rss + $(rss_kb "$grandchild"))); done
  done
  kill -TERM "$pid"; wait "$pid" || true

  stamp() { grep -m1 "$1" "$log" | cut -d' ' -f1 | tr 'T' ' '; }
  local loaded spawned listening waited
  loaded=$(( $(ms_of "$(stamp 'window shows')") - start ))
  spawned=$(ms_of "$(stamp 'started .*pimlow-server')")
  listening=$(ms_of "$(stamp '\[server\].*listening on')")
  waited=$(grep -m1 -oE '(listening|answering) after [0-9]+ ms' "$log" | grep -oE '[0-9]+')
  printf '%-9s %-4s %10s %14s %16s %14.1f %18.1f\n' "$name" "$run" "$loaded" "$waited" "$((listening - spawned))" \
    "$(awk "BEGIN {print $shell_rss / 1024}")" "$(awk "BEGIN {print $tree_rss / 1024}")"
}
for run in $(seq "$runs"); do
  measure current "$root/build/shell/pimlow" "$run"
  if [ -n "${EARLIER_SHELL:-}" ]; then measure earlier "$EARLIER_SHELL" "$run"; fi
done
echo "load_ms: process start to the load event; server_up_ms: spawn to the server's first answer (earlier builds:"
echo "  the first accepted connection, polled every 150 ms);"
echo "server_listen_ms: spawn to the server's own 'listening' line; memory: pimlow alone, and with its server and web processes"
