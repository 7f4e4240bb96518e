#!/usr/bin/env bash
# `cmake --install` puts the shell, the server and the interface side by side, the command on the PATH,
# the desktop entry with its icons where desktops look for them, and the hosted set-up's units and
# examples; the component "server" alone (the pimlow-server package) holds no part of the desktop.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
app="$prefix/lib/pimlow"
status=0
check() { if ! eval "$1"; then echo "install layout: not true: $1"; status=1; fi; }
check '[ -x "$app/pimlow" ]'
check '[ -x "$app/pimlow-server" ]'
check '[ -f "$app/dist/index.html" ]'
check '[ "$(readlink -f "$prefix/bin/pimlow")" = "$(readlink -f "$app/pimlow")" ]'
check 'grep -qx "Exec=pimlow" "$prefix/share/applications/net.drovik.pimlow.desktop"'
check 'grep -qx "Icon=net.drovik.pimlow" "$prefix/share/applications/net.drovik.pimlow.desktop"'
for size in 16 32 48 128 256 512; do
  check '[ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/net.drovik.pimlow.png" ]'
done
check '[ -f "$prefix/share/icons/hicolor/scalable/apps/net.drovik.pimlow.svg" ]'
check '[ "$("$app/pimlow-server" --version)" = "pimlow-server 0.1.0" ]'
check '[ -f "$prefix/lib/systemd/system/pimlow-server@.service" ]'
check '[ -f "$prefix/lib/systemd/system/pimlow-server@.socket" ]'
check '[ -f "$prefix/share/doc/pimlow-server/examples/nginx-pimlow.conf" ]'
check '[ -f "$prefix/share/doc/pimlow-server/examples/server.env" ]'

server_only="$(mktemp -d)"
trap 'rm -rf "$prefix" "$server_only"' EXIT
cmake --install "$build" --component server --prefix "$server_only" >/dev/null
check '[ -x "$server_only/lib/pimlow/pimlow-server" ] && [ -f "$server_only/lib/pimlow/dist/index.html" ]'
check '[ ! -e "$server_only/lib/pimlow/pimlow" ] && [ ! -e "$server_only/bin/pimlow" ] && [ ! -e "$server_only/share/applications" ]'
check '! ldd "$server_only/lib/pimlow/pimlow-server" | grep -qi qt'
exit "$status"
