#!/usr/bin/env bash
# A picture of one screen in the real WebKitGTK window under Xvfb, for docs/screenshots: the
# main window starts signed in as the stand-in's demo expert, the named buttons are pressed in
# order through the accessibility tree (as assistive technology would, by accessible name), and
# once the page has settled the window is saved. With --view NAME (widget or radar) the picture
# is of that helper window instead, which one of the buttons is expected to open. Runs inside
# scripts/with-keyring (a private, unlocked Secret Service), as the smoke test.
# Usage: screen_screenshot.sh BUILD_DIR OUTPUT_PNG [--view widget|radar] [BUTTON_NAME...]
# Example: screen_screenshot.sh build docs/screenshots/ledger-desktop.png 战绩账本
set -euo pipefail
(($# >= 2)) || { sed -n 's/^# Usage: //p' "$0" >&2; exit 2; }
build=$(realpath "$1")
picture=$(realpath -m "$2")
shift 2
view=
if [[ ${1:-} == --view ]]; then
  view=${2:-}
  shift 2 || true
fi
view_suffix=
case $view in
  '') ;;
  widget) view_suffix=" · 实时比分" ;;
  radar) view_suffix=" · 异动雷达" ;;
  *) echo "unknown view '$view' (widget or radar)" >&2; exit 2 ;;
esac
here=$(dirname "$(realpath "$0")")
accessible=1
source "$here/signed_in_window.sh"
start_signed_in_window

view_window() { xdotool search --onlyvisible --name "^$title$view_suffix\$" 2>/dev/null | head -1; }

# The main window's title names its tab and so changes as tabs are pressed: each press looks
# it up again. A button is looked for in the helper window first once that is open.
press() {  # press NAME
  local deadline=$((SECONDS + 30)) titles
  while ((SECONDS < deadline)); do
    titles=()
    [[ -n $view && -n $(view_window) ]] && titles+=("$title$view_suffix")
    titles+=("$(xdotool getwindowname "$window")")
    for t in "${titles[@]}"; do
      "$here/page_control.py" --wait 0 press "$t" "$1" 2>/dev/null && return 0
    done
    sleep 0.3
  done
  echo "no button '$1' to press" >&2
  return 1
}

# The board's list and lines come in over a few seconds; pressing before that would race them.
sleep 6
for name in "$@"; do
  press "$name"
  sleep 1
done

target=$window
if [[ -n $view ]]; then
  has_view() { [[ -n $(view_window) ]]; }
  wait_for 20 has_view || { echo "no $view window opened" >&2; exit 1; }
  target=$(view_window)
fi
# Out of the way, so that no hover state is drawn.
xdotool mousemove 1599 999

# Settled: replies drawn and transitions over, seen as two captures in a row being the same
# (a clock may still tick, so after a while the picture is taken anyway).
sleep 3
frame() { import -window "$target" rgb:- 2>/dev/null | md5sum; }
previous=$(frame)
for _ in $(seq 20); do
  sleep 0.5
  current=$(frame)
  [[ $current == "$previous" ]] && break
  previous=$current
done

mkdir -p "$(dirname "$picture")"
import -window "$target" "$picture"
eval "$(xdotool getwindowgeometry --shell "$target")"
echo "saved $picture (${WIDTH} x ${HEIGHT})"
