#!/usr/bin/env bash
# Runs the whole test suite: once on the optimised build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then every fuzz target
# for a short while (a finding fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
for preset in release sanitize; do
  echo "== tests: $preset =="
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j2
done

echo "== fuzz targets: 20 s each =="
scripts/fuzz.sh 20
scripts/test-package.sh
