#!/usr/bin/env bash
# Start-up of the desktop shell: from starting build/shell/pimlow to the page's load event in its window,
# and the resident memory once shown. Runs on the current display, or on a private Xvfb without one.
# Usage: bench/shell_start.sh [runs]   (the first run starts with an empty profile, the rest reuse it)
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

printf '%-4s %10s %14s %16s %14s %18s\n' run load_ms server_up_ms server_listen_ms shell_rss_MiB with_children_MiB
for run in $(seq "$runs"); do
  log="$work/run$run.log"
  : >"$log"
  start=$(date +%s%3N)
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" \
    "$root/build/shell/pimlow" >"$log" 2>&1 &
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
  loaded=$(( $(ms_of "$(stamp 'window shows')") - start ))
  spawned=$(ms_of "$(stamp 'started .*pimlow-server')")
  listening=$(ms_of "$(stamp '\[server\].*listening on')")
  waited=$(grep -m1 -o 'listening after [0-9]* ms' "$log" | grep -o '[0-9]*')
  printf '%-4s %10s %14s %16s %14.1f %18.1f\n' "$run" "$loaded" "$waited" "$((listening - spawned))" \
    "$(awk "BEGIN {print $shell_rss / 1024}")" "$(awk "BEGIN {print $tree_rss / 1024}")"
done
echo "load_ms: process start to the load event; server_up_ms: spawn to the first accepted connection (150 ms polls);"
echo "server_listen_ms: spawn to the server's own 'listening' line; memory: pimlow alone, and with its server and web processes"
