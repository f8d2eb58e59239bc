#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it on a company of its own:
# an embedded SQLite company with demo data in the user's data folder (made once).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${VELMORA_BUILD_DIR:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_GUI=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
COMPANY=${VELMORA_COMPANY:-${XDG_DATA_HOME:-$HOME/.local/share}/velmora/demo}
if [ ! -f "$COMPANY/cfg.ini" ]; then
  "$BUILD/cli/velmora-cli" init "$COMPANY" --demo >/dev/null
fi
cd "$COMPANY"
exec "$OLDPWD/$BUILD/app/velmora" "$@"
