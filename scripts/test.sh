#!/usr/bin/env bash
# Installs what is missing, builds Korimo with its tests (warnings as errors), checks the layers,
# the layout of the sources and src/ with clang-tidy, and runs every test; then builds the tests of
# the libraries a second time, in build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them there. Arguments go to CTest in both trees
# (scripts/test.sh -R Restore runs the restore tests twice).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step says how long it took: the whole run is meant to stay within 20 minutes on two cores.
started=$SECONDS
took() {
  echo "== $1: $((SECONDS - started)) s"
  started=$SECONDS
}

scripts/setup.sh --test
took "installing what is missing"

# The same options as scripts/run.sh and the dev preset, so that each reuses what the others built;
# the benchmarks and fuzzers, which the dev preset leaves out, are built and run here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORIMO_WERROR=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DKORIMO_BENCH=ON -DKORIMO_FUZZ=ON >/dev/null
cmake --build build
took "building"

# No room includes a header of a room above it.
scripts/check_layers.sh
# No statement on the cycle tables outside the data layer, but the two grids' own.
scripts/check_tables.sh
# Every C++ source is laid out as .clang-format says.
find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
took "layers, tables and layout"

# The checked-in .clang-tidy over every source file of src/ in build/compile_commands.json; any
# finding fails the run.
run-clang-tidy -p build -j "$(nproc)" -quiet "$PWD/src/" >build/clang-tidy.log 2>&1 || {
  grep -E "warning:|error:" build/clang-tidy.log | sort -u
  echo "clang-tidy found problems (build/clang-tidy.log)"
  exit 1
}
took "clang-tidy"

(cd build && ctest --output-on-failure -j2 "$@")
took "tests"

# The second tree builds only what its tests need (tests/CMakeLists.txt says which).
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORIMO_WERROR=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DKORIMO_SANITIZE=ON >/dev/null
cmake --build build-sanitize --target tests/all
took "building with the sanitizers"

# Every process writes its address and leak reports to a file of its own, so that a report from a
# child process whose exit status no test reads (a helper, a peer, the update service) fails the
# run as well. Undefined behaviour ends the process that meets it, with its report on standard
# error. A segmentation fault still ends its process, without a report: a restore test crashes
# the database engine in the restore helper on purpose. The quarantine of freed memory is smaller
# than the default 256 MB: the key derivation of every database opened frees so much memory that
# with the default a third of the time goes to fresh pages.
reports=$PWD/build-sanitize/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="handle_segv=0:quarantine_size_mb=16:log_path=$reports/report"
export UBSAN_OPTIONS="print_stacktrace=1"
status=0
(cd build-sanitize && ctest --output-on-failure -j2 "$@") || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  cat "$reports"/*
  echo "the sanitizers reported faults (build-sanitize/sanitizer-reports)"
  status=1
fi
took "tests with the sanitizers"
exit "$status"
