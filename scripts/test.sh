#!/bin/sh
# Installs what is needed, builds, and runs every test twice: in a plain
# build and in one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
for preset in debug sanitize; do
  echo "=== $preset build"
  cmake --preset "$preset" -DTESSALOOM_WERROR="${TESSALOOM_WERROR:-OFF}"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
