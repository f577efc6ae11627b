#!/bin/sh
# Builds the fuzz targets ("fuzz" preset: clang, ASan, UBSan, libFuzzer) and
# runs each one for a short while: first on every input under
# fuzz/regressions/<target>/ (each broke it once), then on new inputs grown
# from fuzz/corpus/<target>/. Fails on any crash, leak, timeout, memory
# blow-up or broken check; the input that did it is left in
# fuzz/regressions/<target>/, to be mended and kept.
#   fuzz.sh [target...]     FUZZ_SECONDS: time per target (default 20)
set -eu
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets="$*"
[ -n "$targets" ] || targets=$(ls fuzz/corpus)
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/.ci/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen LANGUAGE= LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limits="-rss_limit_mb=2048 -timeout=10"
failed=""
summary=""
for target in $targets; do
  program="build/fuzz/fuzz/fuzz_$target"
  kept="fuzz/regressions/$target"
  log="$work/$target.log"
  mkdir -p "$kept" "$work/$target"
  echo "=== fuzz_$target"
  # shellcheck disable=SC2086
  if [ -n "$(ls -A "$kept")" ] && ! "$program" $limits "$kept"/* >"$log" 2>&1; then
    tail -n 30 "$log"
    failed="$failed $target(regression)"
    continue
  fi
  # New inputs go to the first folder, a scratch one; the corpus stays as
  # it is checked in.
  # shellcheck disable=SC2086
  if ! "$program" $limits -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$kept/" "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    failed="$failed $target"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  summary="$summary$(printf '%-18s %12s runs' "$target" "${runs:-?}")
"
done
printf '\n%s' "$summary"
if [ -n "$failed" ]; then
  echo "fuzzing failed:$failed (inputs in fuzz/regressions/)"
  exit 1
fi
echo "fuzzing: nothing found"
