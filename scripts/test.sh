#!/usr/bin/env bash
# Installs what is missing, builds Korimo with its tests (warnings as errors), checks the layers,
# the layout of the sources and src/ with clang-tidy, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORIMO_WERROR=ON >/dev/null
cmake --build build
# No room includes a header of a room above it.
scripts/check_layers.sh
# Every C++ source is laid out as .clang-format says.
find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
# The checked-in .clang-tidy over every source file of src/ in build/compile_commands.json; any
# finding fails the run. About two minutes on two cores.
run-clang-tidy -p build -j "$(nproc)" -quiet "$PWD/src/" >build/clang-tidy.log 2>&1 || {
  grep -E "warning:|error:" build/clang-tidy.log | sort -u
  echo "clang-tidy found problems (build/clang-tidy.log)"
  exit 1
}
cd build
exec ctest --output-on-failure -j2 "$@"
