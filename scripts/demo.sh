#!/usr/bin/env bash
# The main job: installs what is missing, builds, creates a demo host database in
# ${1:-out/demo} and runs a SEPA direct-debit run on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
dir=${1:-out/demo}
rm -rf "$dir"
build/kmdta demo "$dir"
build/kmdta sepa "$dir/demo.kdb" --ui batch
echo
echo "Files written below $dir/AddOns/KMDTA:"
find "$dir/AddOns/KMDTA" -type f | sort | sed 's/^/  /'
