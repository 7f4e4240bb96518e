#!/usr/bin/env bash
# Builds everything: the native tree (build/: core, server, tests), the core as WebAssembly
# (build-wasm/, written into web/src/core/pimlow-core.mjs) and the interface (web/dist/, with
# Brotli and gzip variants of its text files).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset native
cmake --build --preset native
cmake --preset wasm
cmake --build --preset wasm
(cd web && npm run --silent build)

# Precompressed variants for the server, which sends the one the client accepts.
find web/dist -type f \( -name '*.html' -o -name '*.js' -o -name '*.mjs' -o -name '*.css' -o -name '*.json' \
  -o -name '*.webmanifest' -o -name '*.svg' -o -name '*.wasm' -o -name '*.ico' -o -name '*.txt' \) -size +1k \
  -exec brotli --force --keep --best {} + -exec gzip --force --keep --best {} +

size=$(stat -c %s web/src/core/pimlow-core.mjs)
brotli_size=$(brotli -c web/src/core/pimlow-core.mjs | wc -c)
echo "build: core module pimlow-core.mjs is $size bytes ($brotli_size with Brotli)"
