#!/usr/bin/env bash
# Builds what is needed and starts the application: the desktop shell build/shell/pimlow, which starts
# the local server itself. Without a display (no DISPLAY and no WAYLAND_DISPLAY) it says so and starts
# the local server alone on loopback, serving the built interface, and prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/shell/pimlow"
fi

export HOST=127.0.0.1
export PORT="${PORT:-47100}"
export DIST_DIR="$root/web/dist"
echo "Pimlow: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window: starting the server alone."
echo "Pimlow: open http://$HOST:$PORT/ in a browser (Ctrl+C stops the server)"
exec "$root/build/server/pimlow-server"
