#!/usr/bin/env bash
# A picture of the board in the real WebKitGTK window under Xvfb, for docs/screenshots: signed
# in as the demo expert against the stand-in's match day, with a live match selected, and its
# match panel on the tab that opens first ("盘口", the default) or on the odds-history tab
# ("变动", with the line picture: TAB "history"). Runs inside scripts/with-keyring (a private,
# unlocked Secret Service), as the smoke test.
# Usage: board_screenshot.sh BUILD_DIR OUTPUT_PNG [odds|history]
set -euo pipefail
build=$(realpath "$1")
picture=$(realpath -m "$2")
tab=${3:-odds}
case $tab in
  odds | history) ;;
  *) echo "unknown tab '$tab' (odds or history)" >&2; exit 2 ;;
esac
source "$(dirname "$(realpath "$0")")/signed_in_window.sh"
start_signed_in_window

# The list, its lines and statistics come in over a few seconds; then a live match (the
# third row: live matches sort first) is selected, and its odds and feed mark settle.
sleep 8
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 300 240 click 1
xdotool mousemove --window "$window" 1000 700
if [[ $tab == odds ]]; then
  sleep 4
else
  sleep 3

  # The tab row sits lower when the match has a tag bar: it is found by the underline of the
  # active tab ("盘口", the accent colour) in a column through that tab.
  shot="$workdir/shot.png"
  underline_y() {  # underline_y X: the first row of the accent underline in column X, or nothing
    import -window "$window" "$shot"
    convert "$shot" -crop "1x200+$1+100" txt:- | sed -n 's/^0,\([0-9]*\):.*#3B82F6.*/\1/p' | head -1
  }
  y=$(underline_y 830)
  [[ -n $y ]] || { echo "the tab row was not found" >&2; exit 1; }
  tab_y=$((100 + y - 12))
  xdotool mousemove --window "$window" 875 "$tab_y" click 1
  xdotool mousemove --window "$window" 1000 790
  history_open() { [[ -n $(underline_y 875) ]]; }
  wait_for 10 history_open || { echo "the odds-history tab did not open" >&2; exit 1; }
  # Its records come through the platform client; the picture waits for them to be drawn.
  sleep 3
fi
mkdir -p "$(dirname "$picture")"
import -window "$window" "$picture"
echo "saved $picture (${WIDTH} x ${HEIGHT})"
