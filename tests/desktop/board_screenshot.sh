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
app="$build/src/shell/GOALSCOPE-CN"
title="GOALSCOPE足球助手"

workdir=$(mktemp -d)
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export XDG_DATA_HOME="$workdir/data" XDG_CACHE_HOME="$workdir/cache"
export NO_AT_BRIDGE=1
# See README, "Troubleshooting": no GPU here, so WebKit draws without DMA-BUF buffers.
export WEBKIT_DISABLE_DMABUF_RENDERER=1
session_item=(service com.goalscope.analyst-assistant.cn account session)

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  secret-tool clear "${session_item[@]}" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.2; done
}

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&5 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
openbox >"$workdir/openbox.log" 2>&1 &
pids+=($!)

"$build/sim/goalscope-standin" --port 0 >"$workdir/standin.log" 2>&1 &
pids+=($!)
standin_ready() { grep -q '^listening ' "$workdir/standin.log"; }
wait_for 10 standin_ready || { echo "the stand-in did not start" >&2; exit 1; }
export GSCOPE_API_BASE="$(sed -n 's/^listening //p' "$workdir/standin.log")/api/predictx"
read -r account password < <(sed -n 's/^demo account \([^ ]*\) password \([^ ]*\) role CERTIFIED_EXPERT$/\1 \2/p' "$workdir/standin.log")

# The session record as the page keeps it, so that the window starts signed in.
reply=$(jq -n --arg account "$account" --arg password "$password" '{$account, $password}' |
  curl -sf -H 'Content-Type: application/json' --data-binary @- "$GSCOPE_API_BASE/auth/login")
jq -ce --arg account "$account" 'select(.code == 0) | .data |
  {$account, accessToken, refreshToken, expiresAt: ((now + .expiresIn) * 1000 | floor), clientRole}' <<<"$reply" |
  secret-tool store --label="$title: session" "${session_item[@]}"

"$app" >"$workdir/app.log" 2>&1 &
pids+=($!)
board_window() { xdotool search --onlyvisible --name "^$title · 看盘\$" 2>/dev/null | head -1; }
has_board() { [[ -n $(board_window) ]]; }
wait_for 30 has_board || { echo "the board window did not appear" >&2; cat "$workdir/app.log" >&2; exit 1; }
window=$(board_window)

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
