#!/bin/sh
# Fails on a clang-tidy finding in our program code (src/) that is not in
# .ci/tidy-known.txt; .clang-tidy says which checks run. The known list
# holds what was there when the check came in, by file and check, for the
# owners of those files to clear; a finding gone from the code should leave
# it too. Reads the compile commands and generated form headers of a built
# tree, the debug one unless told otherwise.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
[ -f "$build/compile_commands.json" ] || { echo "no compile commands in $build"; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# shellcheck disable=SC2046
git ls-files 'src/*.cpp' | xargs -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet \
  >"$out" 2>/dev/null || true
root="$(pwd)/"
found=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): .* \[[a-z.-]+' "$out" |
  sed -E "s#^$root##; s#^([^:]+):[0-9]+:[0-9]+: .*\[([a-z.-]+)[],].*#\1 \2#" | sort -u)
new=$(printf '%s\n' "$found" | grep -v '^$' | grep -vxF -f .ci/tidy-known.txt || true)
if [ -n "$new" ]; then
  echo "clang-tidy: new findings:"
  printf '%s\n' "$new" | while read -r file check; do
    grep -E "^$root$file:[0-9]+:[0-9]+: .*\[$check" "$out" | sed "s#^$root##"
  done
  exit 1
fi
echo "clang-tidy: $(git ls-files 'src/*.cpp' | wc -l) files, no new findings"
