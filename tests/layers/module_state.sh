#!/usr/bin/env bash
# Fails when a library keeps mutable state of static storage: an object in a writable data
# section (.data, .bss and their thread-local kin) of its archive. A run keeps what it knows
# in its own object; constants live in read-only sections and are not reported.
#
#   module_state.sh LIBRARY.a...
#
# The few function-local statics that are the process's and not a run's are named below,
# each with its reason; anything else found fails the check with its name.
set -euo pipefail
allowed=(
  # the payment library is loaded once per process and stays loaded
  'modDTA30::(anonymous namespace)::Loaded()::lib'
  'modDTA30::(anonymous namespace)::DefaultPath()::path'
  # the front end's answer to the DTAUS post-run question (a service like host::UI())
  'dtaus::(anonymous namespace)::Preset()::preset'
  'dtaus::(anonymous namespace)::Dialog()::dialog'
)
status=0
for lib in "$@"; do
  while IFS= read -r name; do
    ok=0
    for a in "${allowed[@]}"; do [[ "$name" == *"$a" ]] && ok=1; done
    if [ $ok -eq 0 ]; then
      echo "$(basename "$lib"): mutable state of static storage: $name"
      status=1
    fi
  done < <(objdump -t -C "$lib" |
    awk '$3 == "O" && $4 ~ /^\.(bss|data|tbss|tdata)(\.|$)/ && $4 !~ /^\.data\.rel\.ro/ &&
         $4 !~ /DW\.ref/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
    grep -v '^guard variable for ' || true)
done
exit $status
