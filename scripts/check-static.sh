#!/bin/sh
# Fails on a static-check finding in our program code (src/) that is not in
# .ci/static-known.txt: clang-tidy with the checks of .clang-tidy (bug-prone
# code, needless copies) and clazy with the Qt checks below (connections,
# container misuse, detaching temporaries). The known list holds what was
# there when the check came in, by file and check, for the owners of those
# files to clear. Reads the compile commands and generated form headers of
# a built tree, the debug one unless told otherwise.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
[ -f "$build/compile_commands.json" ] || { echo "no compile commands in $build"; exit 1; }
clazy_checks="connect-non-signal,connect-not-normalized,lambda-in-connect,lambda-unique-connection,\
overloaded-signal,incorrect-emit,fully-qualified-moc-types,container-anti-pattern,\
mutable-container-key,temporary-iterator,detaching-temporary,range-loop-detach,strict-iterators,\
returning-data-from-temporary,writing-to-temporary,qstring-arg,qdeleteall"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
jobs="$(nproc)"
git ls-files 'src/*.cpp' | xargs -n 4 -P "$jobs" clang-tidy -p "$build" --quiet >>"$out" 2>/dev/null || true
git ls-files 'src/*.cpp' | xargs -n 4 -P "$jobs" clazy-standalone -p "$build" \
  -checks="$clazy_checks" >>"$out" 2>&1 || true
root="$(pwd)/"
found=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): .* \[' "$out" |
  sed -E "s#^$root##; s#^([^:]+):[0-9]+:[0-9]+: .*\[(-W)?([a-z.-]+)[],].*#\1 \3#" | sort -u)
new=$(printf '%s\n' "$found" | grep -v '^$' | grep -vxF -f .ci/static-known.txt || true)
if [ -n "$new" ]; then
  echo "static checks: new findings:"
  printf '%s\n' "$new" | while read -r file check; do
    grep -E "^$root$file:[0-9]+:[0-9]+: .*\[(-W)?$check" "$out" | sed "s#^$root##"
  done
  exit 1
fi
echo "static checks: $(git ls-files 'src/*.cpp' | wc -l) files, no new findings"
