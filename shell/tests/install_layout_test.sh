#!/usr/bin/env bash
# `cmake --install` puts the shell, the server and the interface side by side, the command on the PATH,
# and the desktop entry with its icons where desktops look for them.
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
exit "$status"
