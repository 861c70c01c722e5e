#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test suite: once on the optimised build (gcc), once under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), where the OCR
# tables read a sample of their prose; then every fuzz target, built in the
# same sanitizer tree, for a short while (a finding fails the run); then the
# Debian package is built, checked with lintian and tried. Prints how long
# each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths inside the checkout are hashed relative to it (and the objects map
# it to ".", see CMakeLists.txt), so that the compiler cache serves any
# clone wherever it lies.
export CCACHE_BASEDIR=$PWD

# step NAME: starts a step; step_done: prints how long it took.
step_name=
step_started=$SECONDS
step() {
  step_name=$1
  step_started=$SECONDS
  echo "== $step_name =="
}
step_done() { echo "-- $step_name: $((SECONDS - step_started)) s"; }

scripts/install-deps.sh
for preset in release sanitize; do
  step "build: $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  step_done
  step "tests: $preset"
  ctest --preset "$preset" -j"$(nproc)"
  step_done
done

# Every fuzz target runs; on CI (CI set) for a few seconds each, which keeps
# the whole run within its budget: the long campaigns run apart, with
# scripts/fuzz.sh and its corpora.
fuzz_seconds=20
[[ -n ${CI:-} ]] && fuzz_seconds=3
step "fuzz targets: $fuzz_seconds s each"
OSTREL_FUZZ_PRESET=sanitize scripts/fuzz.sh "$fuzz_seconds"
step_done
step "package"
scripts/test-package.sh
step_done
echo "== scripts/test.sh passed in $SECONDS s =="
