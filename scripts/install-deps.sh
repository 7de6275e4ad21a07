#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run kmdta (and to check
# it: clang-format and clang-tidy in Debian 12's version 14, which the checks expect).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev sqlite3 tcl dpkg-dev libxml2-dev libxml2-utils
  postgresql libpq-dev  # the server the tests start for themselves; the client library
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libktoblzcheck1v5 libcups2-dev
  poppler-utils
  clang-format-14 clang-tidy-14
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# SQLite's amalgamation from Debian's source package (see there); without it the build uses
# the system library, which works the same, only slower.
"$(dirname "$0")/fetch-sqlite.sh" || true
