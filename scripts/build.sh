#!/usr/bin/env bash
# Builds everything: the native tree (build/), the core as WebAssembly (build-wasm/, written into
# web/src/core/pimlow-core.mjs) and the interface (web/dist/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset native
cmake --build --preset native
cmake --preset wasm
cmake --build --preset wasm
(cd web && npm run --silent build)

size=$(stat -c %s web/src/core/pimlow-core.mjs)
brotli_size=$(brotli -c web/src/core/pimlow-core.mjs | wc -c)
echo "build: core module pimlow-core.mjs is $size bytes ($brotli_size with Brotli)"
