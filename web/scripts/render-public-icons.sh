#!/usr/bin/env bash
# Renders the app's mark (shell/icons/logo.svg, the same drawing as the desktop icons) into the
# icons that web/public serves, and writes favicon.ico. Needs rsvg-convert (librsvg2-bin) and
# python3; run it after changing the drawing and commit the results.
set -euo pipefail
web="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
logo="$web/../shell/icons/logo.svg"
public="$web/public"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

render() { rsvg-convert --width "$1" --height "$1" "$logo" > "$2"; }
render 32 "$public/favicon.png"
render 180 "$public/apple-touch-icon.png"
render 192 "$public/pwa-192.png"
render 512 "$public/pwa-512.png"
for size in 16 32 48; do render "$size" "$work/$size.png"; done

# The maker's logo is taller than wide (1063 × 1280): the square mark centred on a clear canvas.
sed -e 's|width="512" height="512" viewBox="0 0 512 512"|width="1063" height="1280" viewBox="0 -52.3 512 616.6"|' \
  "$logo" > "$work/tall.svg"
rsvg-convert --width 1063 --height 1280 "$work/tall.svg" > "$public/drovik-logo.png"
# The header shows it 2 rem high: renditions for 1, 2 and 3 device pixels per CSS pixel, a few KB
# each where the full picture is 88 KB.
for height in 32 64 96; do
  rsvg-convert --height "$height" "$work/tall.svg" > "$public/drovik-logo-$height.png"
done

python3 - "$work" "$public/favicon.ico" <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
sizes = [16, 32, 48]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(sizes)
ico = struct.pack("<HHH", 0, 1, len(sizes))
for size, data in zip(sizes, images):
    ico += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(out, "wb").write(ico + b"".join(images))
PY
echo "public icons rendered from $(basename "$logo")"
