#!/usr/bin/env bash
# Builds everything and runs every test suite; ends non-zero if any suite fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

failed=()
run_suite() {
  local name="$1"; shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
}

cd "$root"
run_suite "format" bash scripts/check-format.sh
run_suite "lint (eslint: the rules of hooks)" bash -c 'cd web && npx eslint .'
# The server's tests run twice, the second time against a throwaway PostgreSQL cluster that lives
# only as long as ctest does (`ctest --preset native` alone leaves that pass out).
run_suite "core and server (ctest, SQLite and PostgreSQL)" bash scripts/test-postgres.sh run ctest --preset native-all
# The core's and the server's unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/ (no Qt): a memory error, a leak or undefined behaviour fails them.
run_suite "core and server unit tests (AddressSanitizer, UndefinedBehaviorSanitizer)" \
  bash -c 'cmake --preset sanitize >/dev/null && cmake --build --preset sanitize && ctest --preset sanitize'
run_suite "interface (vitest)" bash -c 'cd web && npx vitest run'
run_suite "browser (chromium)" bash -c 'cd web && npx vitest run --config vitest.e2e.config.ts'
run_suite "package (lintian, AppStream, desktop entry, reproducible)" bash scripts/check-package.sh

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test: failed suites: ${failed[*]}"
  exit 1
fi
echo "test: every suite passed"
