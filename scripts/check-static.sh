#!/bin/sh
# Fails on a static-check finding in our program code (src/) that is not in
# .ci/static-known.txt: clang-tidy with the checks of .clang-tidy (bug-prone
# code, needless copies) and clazy with the Qt checks below (connections,
# container misuse, detaching temporaries). The known list holds what was
# there when the check came in, by file and check, for the owners of those
# files to clear. Reads the compile commands and generated form headers of
# a built tree, the debug one unless told otherwise. A tool that is missing,
# cannot read a file (a compiler error) or crashes fails the check: it has
# looked at nothing, which is no reason to pass.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
[ -f "$build/compile_commands.json" ] || { echo "no compile commands in $build"; exit 1; }
for tool in clang-tidy clazy-standalone; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "static checks: $tool is missing (Debian packages clang-tidy and clazy)"; exit 1; }
done
clazy_checks="connect-non-signal,connect-not-normalized,lambda-in-connect,lambda-unique-connection,\
overloaded-signal,incorrect-emit,fully-qualified-moc-types,container-anti-pattern,\
mutable-container-key,temporary-iterator,detaching-temporary,range-loop-detach,strict-iterators,\
returning-data-from-temporary,writing-to-temporary,qstring-arg,qdeleteall"
out=$(mktemp)
log=$(mktemp)
trap 'rm -f "$out" "$log"' EXIT
jobs="$(nproc)"
# Runs a tool over the program's files; its findings go to $out. Findings are
# warnings (the project's -Werror and .clang-tidy's WarningsAsErrors are
# turned off here), so any status but 0 is the tool failing: xargs says 123
# for a run that ended with an error, 125 for one killed by a signal.
check() {
  name=$1
  shift
  status=0
  git ls-files 'src/*.cpp' | xargs -n 4 -P "$jobs" "$@" --extra-arg=-Wno-error >"$log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "static checks: $name failed (xargs status $status):"
    said=$(grep -E ' error: |^Error|PLEASE submit|Stack dump|Segmentation|Killed' "$log" || true)
    if [ -n "$said" ]; then printf '%s\n' "$said" | head -n 40; else tail -n 40 "$log"; fi
    exit 1
  fi
  cat "$log" >>"$out"
}
check clang-tidy clang-tidy -p "$build" --quiet '--warnings-as-errors=-*'
check clazy clazy-standalone -p "$build" -checks="$clazy_checks"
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
