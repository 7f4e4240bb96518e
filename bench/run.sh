#!/usr/bin/env bash
# Builds everything and prints the benchmark figures: server load and guessing attacks, POST throughput on SQLite and on
# PostgreSQL with one and two servers, the Class tab's roster and a class's assignments on each store,
# shell start-up and the shell's memory while its page opens windows, and the onset
# timing of scheduled sounds with a busy main thread, the interface's first-load size and times, and
# the pitch detector's accuracy on a generated corpus of held notes and its CPU in Chromium; Lighthouse's
# mobile and desktop scores (EARLIER_DIST=/path/to/web/dist scores an earlier build beside this one).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" > /dev/null
# Its guessing attacks run on SQLite and on a throwaway PostgreSQL cluster.
"$root/scripts/test-postgres.sh" run "$root/build/bench/pimlow-server-load" "$root/build/server/pimlow-server" \
  "$root/web/dist" "${RESULTS:-100000}" ${EARLIER_SERVER:+"$EARLIER_SERVER"}
# One durable throwaway cluster for all three: POST throughput, then the Class tab's roster and a class's
# assignments on each store.
PIMLOW_POSTGRES_DURABLE=1 "$root/scripts/test-postgres.sh" run bash -c \
  '"$0"/build/bench/pimlow-results-throughput "$0"/build/server/pimlow-server "$0"/web/dist "$PIMLOW_TEST_DATABASE_URL" \
  "${THROUGHPUT_POSTS:-1000}" && "$0"/build/bench/pimlow-class-roster "$0"/build/server/pimlow-server "$0"/web/dist \
  "$PIMLOW_TEST_DATABASE_URL" && "$0"/build/bench/pimlow-assignments-list "$0"/build/server/pimlow-server \
  "$0"/web/dist "$PIMLOW_TEST_DATABASE_URL"' "$root"
"$root/bench/shell_start.sh" "${SHELL_RUNS:-5}"
node --experimental-websocket --no-warnings "$root/bench/shell_windows.mjs" "${SHELL_WINDOW_RUNS:-3}"
(cd "$root/web" && node bench/audio-timing.mjs "${AUDIO_ROUNDS:-5}")
(cd "$root/web" && node bench/interface-load.mjs "$root/build/server/pimlow-server" dist "${INTERFACE_RUNS:-15}")
"$root/build/bench/pimlow-pitch-accuracy" "${PITCH_NOTES:-650}"
(cd "$root/web" && node bench/pitch-cpu.mjs "${PITCH_SECONDS:-30}")
(cd "$root/web" && node bench/lighthouse.mjs "$root/build/server/pimlow-server" dist "${LIGHTHOUSE_RUNS:-5}" \
  ${EARLIER_DIST:+"$EARLIER_DIST"})
