#!/usr/bin/env bash
# Installs what building and testing need, and nothing that is already there: the Debian packages
# of scripts/debian-packages.txt and the interface's npm packages (from web/package-lock.json).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
while read -r package; do
  case "$package" in ""|\#*) continue ;; esac
  # A Node.js from elsewhere (with its own npm) serves as well as Debian's.
  if [ "$package" = nodejs ] && command -v node >/dev/null; then continue; fi
  if [ "$package" = npm ] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done < "$root/scripts/debian-packages.txt"

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
stamp="$root/web/node_modules/.pimlow-lock-stamp"
if ! cmp -s "$root/web/package-lock.json" "$stamp" 2>/dev/null; then
  (cd "$root/web" && npm ci --no-audit --no-fund)
  cp "$root/web/package-lock.json" "$stamp"
fi
