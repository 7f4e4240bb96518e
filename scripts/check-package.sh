#!/usr/bin/env bash
# Makes the .deb from the native build tree (after scripts/build.sh) and checks it as a distribution would:
# lintian reports nothing, the AppStream file and the desktop entry inside it are valid, the notices name what
# the interface bundles, and a second packaging of the same tree gives the same bytes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "package: $*"
  status=1
}

for run in first second; do
  if ! (cd "$build" && cpack -B "$work/$run" >"$work/$run.log" 2>&1); then
    cat "$work/$run.log"
    fail "cpack failed"
    exit 1
  fi
  rm -rf "$work/$run/_CPack_Packages"
done
deb="$(find "$work/first" -maxdepth 1 -name 'pimlow-desktop_*.deb')"
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes), $(cd "$work/first" && ls -- *.ddeb)"

# Reproducible: every file cpack wrote (the package and its debug symbols) is the same the second time.
for file in "$work"/first/*; do
  if ! cmp -s "$file" "$work/second/$(basename "$file")"; then
    fail "$(basename "$file") differs between two packagings of the same build"
  fi
done

# lintian prints nothing when it finds no error and no warning. As root it warns about that instead, so it
# runs as an unprivileged user, as a distribution's checker would.
lintian=(lintian)
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  lintian=(runuser -u nobody -- env HOME=/tmp lintian)
fi
lintian_output="$("${lintian[@]}" --fail-on none "$deb" 2>&1)"
if [ -n "$lintian_output" ]; then
  echo "$lintian_output"
  fail "lintian reported the lines above"
fi

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
appstreamcli validate --no-net --pedantic "$tree/usr/share/metainfo/net.drovik.pimlow.metainfo.xml" ||
  fail "the AppStream metadata is not valid"
desktop-file-validate "$tree/usr/share/applications/net.drovik.pimlow.desktop" ||
  fail "the desktop entry is not valid"

# The notices follow the lock file and the build: each dependency of the interface is named, and so are the
# Debian packages that the programs link and that Emscripten compiled into the core module.
copyright="$tree/usr/share/doc/pimlow-desktop/copyright"
notices="$(zcat "$tree/usr/share/doc/pimlow-desktop/third-party-notices.gz")"
for dependency in $(cd "$root/web" && node -p 'Object.keys(require("./package.json").dependencies).join(" ")'); do
  grep -q "^ $dependency [0-9]" "$copyright" || fail "the copyright file does not name $dependency"
done
for package in libqt6core6 emscripten libsqlite3-0; do
  grep -q "^$package " <<<"$notices" || fail "the third-party notices do not name $package"
done

if [ "$status" -eq 0 ]; then echo "package: lintian clean, metadata valid, two packagings identical"; fi
exit "$status"
