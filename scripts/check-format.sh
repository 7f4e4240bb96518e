#!/usr/bin/env bash
# Fails when a tracked C++ or interface file differs from what clang-format or Prettier would write.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
(cd web && npx prettier --check --log-level warn . && npx prettier --config .prettierrc.json --check --log-level warn ../packaging)
echo "format: C++ and interface files are formatted"
