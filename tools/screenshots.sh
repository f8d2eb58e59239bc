#!/usr/bin/env bash
# Takes the pictures in docs/screenshots/ from the running program: a demo company is
# made in a temporary folder, the program starts under Xvfb, keys are sent as a user
# would press them, and the screen is captured after each step.
# Usage: tools/screenshots.sh [BUILD_DIR]   (needs xvfb-run, xdotool, ImageMagick's import)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT="$PWD/docs/screenshots"
mkdir -p "$OUT"
COMPANY=$(mktemp -d)
trap 'rm -rf "$COMPANY"' EXIT
"$BUILD/cli/velmora-cli" init "$COMPANY" --demo >/dev/null

cat > "$COMPANY/shoot.sh" <<INNER
set -eu
cd "$COMPANY"
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
"$PWD/$BUILD/app/velmora" &
PROGRAM=\$!
shot() { sleep "\$2"; import -window root "$OUT/\$1.png"; }
key() { xdotool key --clearmodifiers "\$@"; }
sleep 6
# No window manager under Xvfb: size and focus the main window ourselves.
WID=\$(xdotool search --sync --onlyvisible --name "Velmora" | head -1)
xdotool windowmove "\$WID" 0 0 windowsize "\$WID" 1366 768 windowfocus --sync "\$WID"
shot main-window 2
key F5
shot customers-list 3
key Return
shot customer-editor 3
key Escape
sleep 1
kill \$PROGRAM
INNER
xvfb-run -a -s "-screen 0 1366x768x24" bash "$COMPANY/shoot.sh"
for f in "$OUT"/main-window.png "$OUT"/customers-list.png "$OUT"/customer-editor.png; do
  [ -s "$f" ] && echo "$f"
done
