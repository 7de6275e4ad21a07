#!/usr/bin/env bash
# clang-tidy 14 with the checks of .clang-tidy (a finding is an error) over the project's own
# translation units, as BUILD/compile_commands.json compiles them, one per core:
#
#   scripts/tidy.sh [BUILD [REGEX]]   (default: build, every file; REGEX narrows the files)
#   cmake --build build --target tidy
#
# Run it after a build: the files include the headers that the build generates (ui_*.h).
# Generated files (moc, ui, qrc: in the build folder) and the third-party code under .deps are
# left out; a finding in a header counts when the header is the project's own. Each finding
# is listed once (one in a header shows in every file that includes it); the whole output is
# in BUILD/tidy.log. KMDTA_TIDY_JOBS sets how many run at once (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
only=${2:-.}
folders='src|platform|app|standards|tests|bench|fuzz'
jobs=${KMDTA_TIDY_JOBS:-$(nproc)}

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing: build first (scripts/build.sh)" >&2
  exit 2
fi

files=()
while IFS= read -r file; do
  rel=${file#"$root"/}
  if [[ $rel =~ ^($folders)/.*\.cpp$ && $rel =~ $only ]]; then files+=("$file"); fi
done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
if ((${#files[@]} == 0)); then
  echo "tidy: no file of the project's folders matches '$only'" >&2
  exit 2
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
root_re=$(printf '%s' "$root" | sed 's/[][\.*^$()+?{}|]/\\&/g')
start=$SECONDS
echo "tidy: ${#files[@]} files, $jobs at a time"
# Each file's output and exit status go to files of their own, so that parallel runs do not
# mix their lines.
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -I{} sh -c '
  log="$1/$(printf %s "$4" | tr / _)"
  status=0
  "$2" -p "$3" --quiet --header-filter="$5" "$4" >"$log.out" 2>&1 || status=$?
  echo "$status $4" >"$log.status"
' sh "$out" "$tidy" "$build" {} "^$root_re/($folders)/"

cat "$out"/*.out >"$build/tidy.log"
findings=$(grep -hE '^/.+:[0-9]+:[0-9]+: (warning|error): .+ \[[^]]+\]$' "$out"/*.out |
           sed "s|^$root/||" | sort -u || true)
# A file that failed without a finding: clang-tidy could not read it or crashed.
broken=()
for result in "$out"/*.status; do
  read -r status file <"$result"
  if [ "$status" != 0 ] && ! grep -qE ': (warning|error): .+ \[[^]]+\]$' "${result%.status}.out"
  then
    broken+=("${file#"$root"/}")
  fi
done
elapsed=$((SECONDS - start))

if [ -z "$findings" ] && ((${#broken[@]} == 0)); then
  echo "tidy: no finding (${elapsed} s)"
  exit 0
fi
if [ -n "$findings" ]; then
  echo "tidy: $(printf '%s\n' "$findings" | wc -l) finding(s) (${elapsed} s):"
  printf '%s\n' "$findings" | sed 's/,-warnings-as-errors\]$/]/'
fi
if ((${#broken[@]})); then
  echo "tidy: clang-tidy failed without a finding on: ${broken[*]}"
fi
cat <<EOF
The code around each finding is in $build/tidy.log; one file again: scripts/tidy.sh $build FILE
Fix the code. Only a false positive gets a NOLINT(<check>) comment that says why it is one.
EOF
exit 1
