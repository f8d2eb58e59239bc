#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test, PostgreSQL included.
# Usage: tools/test.sh [ctest arguments...]   e.g. tools/test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${VELMORA_BUILD_DIR:-build}
# Compiler cache keyed on paths relative to the checkout, so another clone of the same
# sources (CI's) reuses what this machine has already compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_GUI=ON -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
# The storage tests run on SQLite and on a real PostgreSQL server started here.
VELMORA_TEST_PG=$(bash tools/pg-test-server.sh | tail -n 1)
export VELMORA_TEST_PG
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
