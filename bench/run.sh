#!/usr/bin/env bash
# Builds everything and prints the benchmark figures: server load, shell start-up, and the onset
# timing of scheduled sounds with a busy main thread, the interface's first-load size and times, and
# the pitch detector's accuracy on a generated corpus of held notes and its CPU in Chromium; Lighthouse's
# mobile and desktop scores (EARLIER_DIST=/path/to/web/dist scores an earlier build beside this one).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" > /dev/null
"$root/build/bench/pimlow-server-load" "$root/build/server/pimlow-server" "$root/web/dist" "${RESULTS:-100000}" \
  ${EARLIER_SERVER:+"$EARLIER_SERVER"}
"$root/build/bench/pimlow-class-roster" "$root/build/server/pimlow-server" "$root/web/dist"
"$root/bench/shell_start.sh" "${SHELL_RUNS:-5}"
(cd "$root/web" && node bench/audio-timing.mjs "${AUDIO_ROUNDS:-5}")
(cd "$root/web" && node bench/interface-load.mjs "$root/build/server/pimlow-server" dist "${INTERFACE_RUNS:-15}")
"$root/build/bench/pimlow-pitch-accuracy" "${PITCH_NOTES:-650}"
(cd "$root/web" && node bench/pitch-cpu.mjs "${PITCH_SECONDS:-30}")
(cd "$root/web" && node bench/lighthouse.mjs "$root/build/server/pimlow-server" dist "${LIGHTHOUSE_RUNS:-5}" \
  ${EARLIER_DIST:+"$EARLIER_DIST"})
