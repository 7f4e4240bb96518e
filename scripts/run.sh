#!/usr/bin/env bash
# Builds what is needed and starts the application. Until the desktop shell exists this starts the
# local server alone, on loopback, serving the built interface; it prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export HOST=127.0.0.1
export PORT="${PORT:-47100}"
export DIST_DIR="$root/web/dist"
echo "Pimlow: open http://$HOST:$PORT/ in a browser (Ctrl+C stops the server)"
exec "$root/build/server/pimlow-server"
