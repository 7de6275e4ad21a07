#!/usr/bin/env bash
# The main job: installs what is missing, builds, creates a demo host database in
# ${1:-out/demo}, takes its members, invoices and refunds into the debit list by their table
# settings (kmdta collect) and runs a SEPA run for direct debits and one for credit transfers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
dir=${1:-out/demo}
db="$dir/demo.kdb"
rm -rf "$dir"
build/kmdta demo "$dir"
echo
build/kmdta collect "$db" --table Mitglieder
build/kmdta collect "$db" --table Rechnungen --link Adressen=AdresseOid \
  --filter 'Rechnungen->AdresseOid <> ""'
build/kmdta collect "$db" --table Erstattungen --link Adressen=AdresseOid --instrument transfers
echo
build/kmdta sepa "$db" --ui batch
echo
build/kmdta sepa "$db" --ui batch --instrument transfers
echo
echo "Files written below $dir/AddOns/KMDTA:"
find "$dir/AddOns/KMDTA" -type f | sort | sed 's/^/  /'
