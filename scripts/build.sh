#!/usr/bin/env bash
# Builds everything: the native tree (build/: core, server, tests), the core as WebAssembly
# (build-wasm/, written into web/src/core/pimlow-core.mjs and pimlow-core.wasm) and the interface
# (web/dist/, with Brotli and gzip variants of its text files and of the core's binary).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Whatever embeds a time (Qt's resource compiler, the package) takes the last commit's, so that two builds of
# one commit agree byte for byte.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi

cmake --preset native
cmake --build --preset native
cmake --preset wasm
cmake --build --preset wasm
(cd web && npm run --silent build)

# Precompressed variants for the server, which sends the one the client accepts; gzip -n leaves out the
# file's name and time, which would make every build differ.
find web/dist -type f \( -name '*.html' -o -name '*.js' -o -name '*.mjs' -o -name '*.css' -o -name '*.json' \
  -o -name '*.webmanifest' -o -name '*.svg' -o -name '*.wasm' -o -name '*.ico' -o -name '*.txt' \) -size +1k \
  -exec brotli --force --keep --best {} + -exec gzip --force --keep --best --no-name {} +

for file in web/src/core/pimlow-core.mjs web/src/core/pimlow-core.wasm; do
  echo "build: core $(basename "$file") is $(stat -c %s "$file") bytes ($(brotli -c "$file" | wc -c) with Brotli)"
done
