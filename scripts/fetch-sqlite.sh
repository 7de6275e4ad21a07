#!/usr/bin/env bash
# Makes the SQLite amalgamation (sqlite3.c, sqlite3.h, sqlite_cfg.h) that the build
# compiles into kmdta, from Debian's own source package of the installed SQLite, with
# Debian's fixes applied:
#
#   scripts/fetch-sqlite.sh [DEST]        (default: .deps/sqlite)
#
# Why not the system library: Debian builds it without the per-connection lookaside
# allocator, so every statement pays for dozens of malloc/free pairs; a SEPA run over
# 100,000 entries spends about a sixth of its time there. The file format is the same.
#
# apt fetches the package with its own signature checks (a list of our own, nothing in
# /etc/apt is touched). When the package cannot be had, nothing is written and the build
# uses the system library; the exit status is then 1.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=${1:-.deps/sqlite}
version=$(dpkg-query -W -f='${source:Version}' libsqlite3-0 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "fetch-sqlite: libsqlite3-0 is not installed; the build uses the system SQLite." >&2
  exit 1
fi
if [ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite_cfg.h" ] &&
  [ "$(cat "$dest/VERSION.debian" 2>/dev/null)" = "$version" ]; then
  exit 0  # already made from this version
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
cat >"$work/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_opts=(
  -o "Dir::Etc::SourceList=$work/debian-src.sources" -o "Dir::Etc::SourceParts=$work/none"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
  -o "APT::Sandbox::User=$(id -un)" -o "Debug::NoLocking=1" -qq
)
echo "fetch-sqlite: fetching Debian's source of SQLite $version"
# The version that is installed, or else the newest (an older one may have left the archive).
fetch() { (cd "$work/src" && apt-get "${apt_opts[@]}" source "$1" >>"$work/apt.log" 2>&1); }
if ! apt-get "${apt_opts[@]}" update >"$work/apt.log" 2>&1 ||
  ! { fetch "sqlite3=$version" || fetch sqlite3; }; then
  echo "fetch-sqlite: the source package could not be fetched; the build uses the system SQLite." >&2
  tail -5 "$work/apt.log" >&2
  exit 1
fi
tree=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -1)
mkdir -p "$tree/bld"
if ! (cd "$tree/bld" && ../configure --disable-tcl >"$work/make.log" 2>&1 &&
  make sqlite3.c >>"$work/make.log" 2>&1); then
  echo "fetch-sqlite: the amalgamation could not be made; the build uses the system SQLite." >&2
  tail -5 "$work/make.log" >&2
  exit 1
fi
rm -rf "$dest"
mkdir -p "$dest"
# sqlite_cfg.h: what configure found on this machine (pread/pwrite, fdatasync, usleep, ...).
cp "$tree/bld/sqlite3.c" "$tree/bld/sqlite3.h" "$tree/bld/sqlite_cfg.h" "$dest/"
echo "$version" >"$dest/VERSION.debian"
echo "fetch-sqlite: $dest/sqlite3.c made from SQLite $version"
