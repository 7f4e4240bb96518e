#!/usr/bin/env bash
# Renders logo.svg into the PNG sizes, icon.ico (Windows) and icon.icns (macOS) that are committed
# beside it. Needs rsvg-convert (Debian: librsvg2-bin) and python3; run it after changing the drawing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" logo.svg > "$work/$size.png"
done
cp "$work/32.png" 32x32.png
cp "$work/128.png" 128x128.png
cp "$work/256.png" 128x128@2x.png
mkdir -p hicolor
for size in 16 24 32 48 64 128 256 512; do cp "$work/$size.png" "hicolor/${size}x${size}.png"; done

# Both containers may hold PNG images as they are.
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
def png(size):
    with open(f"{work}/{size}.png", "rb") as f:
        return f.read()

sizes = [16, 24, 32, 48, 64, 256]
images = [png(s) for s in sizes]
offset = 6 + 16 * len(sizes)
ico = struct.pack("<HHH", 0, 1, len(sizes))
for size, data in zip(sizes, images):
    dim = 0 if size >= 256 else size
    ico += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open("icon.ico", "wb") as f:
    f.write(ico + b"".join(images))

chunks = b""
for kind, size in [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256), (b"ic09", 512)]:
    data = png(size)
    chunks += kind + struct.pack(">I", 8 + len(data)) + data
with open("icon.icns", "wb") as f:
    f.write(b"icns" + struct.pack(">I", 8 + len(chunks)) + chunks)
PY
echo "icons: rendered $(ls *.png hicolor/*.png | wc -l) PNG files, icon.ico and icon.icns"
