#!/usr/bin/env bash
# Installs what is missing, builds Korimo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The options of scripts/test.sh and the dev preset, so that the next of them builds on this one.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORIMO_WERROR=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
# Only what the program needs: the program with its icons, help file and databases, the restore
# helper, and the package's documents (so that cpack works after it). The tests and benchmarks
# wait for scripts/test.sh.
cmake --build build --target korimo korimo-restore korimo_package_docs
exec build/korimo "$@"
