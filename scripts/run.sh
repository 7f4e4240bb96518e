#!/usr/bin/env bash
# Builds what is needed and starts the application. Until the desktop shell exists this serves the
# built interface on loopback and prints its address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/web"
exec npx vite preview --host 127.0.0.1 --port "${PORT:-4173}" --strictPort
