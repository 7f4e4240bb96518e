#!/usr/bin/env bash
# Makes the .deb packages from the native build tree (after scripts/build.sh), pimlow-server and pimlow-desktop,
# and checks them as a distribution would: lintian reports nothing, the AppStream file and the desktop entry are
# valid, the notices name what each package ships, a second packaging of the same tree gives the same bytes,
# and the server package installs on a machine without Qt (apt resolves it against an empty system).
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
server_deb="$(find "$work/first" -maxdepth 1 -name 'pimlow-server_*.deb')"
desktop_deb="$(find "$work/first" -maxdepth 1 -name 'pimlow-desktop_*.deb')"
for deb in "$server_deb" "$desktop_deb"; do
  [ -n "$deb" ] || { fail "cpack made no $(basename "$deb") package: $(ls "$work/first")"; exit 1; }
  echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"
done
echo "package: debug symbols in $(cd "$work/first" && ls -- *.ddeb | tr '\n' ' ')"

# Reproducible: every file cpack wrote (the packages and their debug symbols) is the same the second time.
for file in "$work"/first/*; do
  if ! cmp -s "$file" "$work/second/$(basename "$file")"; then
    fail "$(basename "$file") differs between two packagings of the same build"
  fi
done

# lintian prints nothing when it finds no error and no warning. As root it warns about that instead, so it
# runs as an unprivileged user, as a distribution's checker would.
lintian=(lintian)
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work" "$work/first"
  lintian=(runuser -u nobody -- env HOME=/tmp lintian)
fi
lintian_output="$("${lintian[@]}" --fail-on none "$server_deb" "$desktop_deb" 2>&1)"
if [ -n "$lintian_output" ]; then
  echo "$lintian_output"
  fail "lintian reported the lines above"
fi

for deb in "$server_deb" "$desktop_deb"; do
  dpkg-deb -x "$deb" "$work/tree"
done
tree="$work/tree"
appstreamcli validate --no-net --pedantic "$tree/usr/share/metainfo/net.drovik.pimlow.metainfo.xml" ||
  fail "the AppStream metadata is not valid"
desktop-file-validate "$tree/usr/share/applications/net.drovik.pimlow.desktop" ||
  fail "the desktop entry is not valid"

# Each package holds what the other needs of it: the server, the interface and the hosted set-up's files in
# pimlow-server, the shell in pimlow-desktop, which depends on that very version of pimlow-server.
server_files="$(dpkg-deb -c "$server_deb" | awk '{print $6}')"
for file in ./usr/lib/pimlow/pimlow-server ./usr/lib/pimlow/dist/index.html \
  ./usr/lib/systemd/system/pimlow-server@.service ./usr/lib/systemd/system/pimlow-server@.socket \
  ./usr/share/doc/pimlow-server/examples/nginx-pimlow.conf ./usr/share/doc/pimlow-server/examples/server.env \
  ./usr/share/man/man1/pimlow-server.1.gz; do
  grep -qxF "$file" <<<"$server_files" || fail "pimlow-server does not carry $file"
done
if dpkg-deb -c "$desktop_deb" | grep -q '/pimlow-server$\|/dist/'; then fail "pimlow-desktop carries the server's files too"; fi
version="$(dpkg-deb -f "$server_deb" Version)"
grep -q "pimlow-server (= $version)" <<<"$(dpkg-deb -f "$desktop_deb" Depends)" ||
  fail "pimlow-desktop does not depend on pimlow-server $version"
if grep -qi 'qt' <<<"$(dpkg-deb -f "$server_deb" Depends)"; then
  fail "pimlow-server depends on Qt: $(dpkg-deb -f "$server_deb" Depends)"
fi
for unit in pimlow-server@.service pimlow-server@.socket; do
  grep -q '@[A-Z_]*@' "$tree/usr/lib/systemd/system/$unit" && fail "$unit keeps a placeholder"
done
grep -qx 'ExecStart=/usr/lib/pimlow/pimlow-server' "$tree/usr/lib/systemd/system/pimlow-server@.service" ||
  fail "the service does not start /usr/lib/pimlow/pimlow-server"

# The notices follow the lock file and the build: each dependency of the interface is named in the server
# package, which carries the interface, and so are the Debian packages that each package's programs link and
# that Emscripten compiled into the core module.
copyright="$tree/usr/share/doc/pimlow-server/copyright"
for dependency in $(cd "$root/web" && node -p 'Object.keys(require("./package.json").dependencies).join(" ")'); do
  grep -q "^ $dependency [0-9]" "$copyright" || fail "the server's copyright file does not name $dependency"
done
check_notices() {
  local package="$1"
  shift
  local notices
  notices="$(zcat "$tree/usr/share/doc/$package/third-party-notices.gz")"
  for linked in "$@"; do
    grep -q "^$linked " <<<"$notices" || fail "the third-party notices of $package do not name $linked"
  done
}
check_notices pimlow-server emscripten libsqlite3-0 libsodium23
check_notices pimlow-desktop libqt6core6 libqt6webenginecore6-bin

# Installable without Qt: apt resolves the server package against a machine with nothing installed (an empty
# dpkg status) from this machine's package lists; what it would install holds no Qt. The desktop package,
# resolved the same way, does bring Qt, which shows the check can see it.
simulate() {
  : >"$work/empty-status"
  apt-get --simulate --no-install-recommends -o Dir::State::status="$work/empty-status" -o Debug::NoLocking=1 \
    install "$@" 2>&1
}
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit)" ]; then
  fail "no apt package lists to resolve the server package against: run apt-get update"
else
  server_install="$(simulate "$server_deb")" || { echo "$server_install"; fail "apt cannot install pimlow-server"; }
  installed="$(grep -c '^Inst ' <<<"$server_install" || true)"
  if grep -i '^Inst [^ ]*qt' <<<"$server_install"; then
    fail "installing pimlow-server brings Qt (the lines above)"
  fi
  desktop_install="$(simulate "$server_deb" "$desktop_deb" || true)"
  grep -q '^Inst libqt6core6 ' <<<"$desktop_install" || fail "the check of Qt found none in pimlow-desktop either"
  echo "package: pimlow-server installs on an empty system with $installed packages, none of them Qt"
fi

if [ "$status" -eq 0 ]; then echo "package: lintian clean, metadata valid, two packagings identical"; fi
exit "$status"
