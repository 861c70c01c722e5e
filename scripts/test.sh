#!/usr/bin/env bash
# Runs the whole test suite: once on the optimised build (gcc), once under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang); then every fuzz
# target, built in the same sanitizer tree, for a short while (a finding
# fails the run); then the Debian package is built and tried. Prints how
# long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths inside the checkout are hashed relative to it, so that the compiler
# cache serves any clone wherever it lies.
export CCACHE_BASEDIR=$PWD

step_started=$SECONDS
step() {
  echo "== $1 =="
  step_started=$SECONDS
}
step_took() { echo "-- $1: $((SECONDS - step_started)) s"; }

scripts/install-deps.sh
for preset in release sanitize; do
  step "build: $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  step_took "build: $preset"
  step "tests: $preset"
  ctest --preset "$preset" -j"$(nproc)"
  step_took "tests: $preset"
done

step "fuzz targets: 20 s each"
OSTREL_FUZZ_PRESET=sanitize scripts/fuzz.sh 20
step_took "fuzz targets"
step "package"
scripts/test-package.sh
step_took "package"
echo "== scripts/test.sh passed in $SECONDS s =="
