#!/usr/bin/env bash
# Desktop smoke test: the real WebKitGTK window under Xvfb with a window manager, first
# signed out, then signed in against the stand-in platform with the score widget and the
# radar window. Runs inside scripts/with-keyring (a private, unlocked Secret Service).
# Usage: smoke.sh BUILD_DIR OUTPUT_DIR
# Prints one line per check and, last, "desktop: N passed, N failed".
set -uo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
app="$build/src/shell/GOALSCOPE-CN"
here=$(dirname "$(realpath "$0")")
source "$here/desktop_lib.sh"
mkdir -p "$out"

workdir=$(mktemp -d)
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export GSCOPE_WEBVIEW_CONSOLE=1
# A fresh web profile (local storage) per run; the keyring daemon already runs and keeps its own.
export XDG_DATA_HOME="$workdir/data" XDG_CACHE_HOME="$workdir/cache"
# The helper windows' buttons are pressed through the accessibility tree.
unset NO_AT_BRIDGE
# The signed-out checks come first, so no session may be left over.
secret-tool clear "${session_item[@]}" 2>/dev/null
# See README, "Troubleshooting": no GPU here, so WebKit draws without DMA-BUF buffers.
export WEBKIT_DISABLE_DMABUF_RENDERER=1

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  secret-tool clear "${session_item[@]}" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&5 || { echo "FAIL Xvfb did not start"; echo "desktop: 0 passed, 1 failed"; exit 1; }
export DISPLAY=":$display"
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
# The accessibility bus, through which the signed-in checks press the page's buttons. Started
# here rather than on demand so that its chatter lands in the output folder.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/at-spi.log" 2>&1 &
pids+=($!)
wait_for 10 a11y_bus_up || echo "note: the accessibility bus did not start; see at-spi.log"
sleep 1

main_window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
page_ready() { grep -q "page ready: main" "$out/app.log"; }
app_alive() { kill -0 "$app_pid" 2>/dev/null; }
app_gone() { ! app_alive; }

"$app" >"$out/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

check "main window appears with its title" wait_for 30 window_shown
check "page loaded and answered over the bridge" wait_for 30 page_ready
window=$(main_window)
if [[ -n $window ]]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  check "main window is 1280 x 820" test "$WIDTH" -eq 1280 -a "$HEIGHT" -eq 820
  sleep 1
  import -window root "$out/main-window.png" 2>/dev/null
fi

window_hidden() { ! window_shown; }
xdotool windowminimize "$window" 2>/dev/null
check "main window minimised" wait_for 5 window_hidden
# A launcher may pass a file or an address: the second launch still only hands over.
"$app" "$workdir/赛前笔记 1.txt" --from-launcher >"$out/second-launch.log" 2>&1
second_code=$?
check "second launch with arguments exits 0" test "$second_code" -eq 0
check "second launch notes the arguments it ignores" grep -q "^ignoring arguments: " "$out/second-launch.log"
check "first instance stays" app_alive
check "second launch restores the minimised main window" wait_for 10 window_shown
check "no second main window" test "$(xdotool search --name "^$title\$" | wc -l)" -le 1

# A first instance that is stopped cannot answer: a later launch says so and ends non-zero
# instead of waiting unseen for as long as it stays stopped (the limit is a guard only).
kill -STOP "$app_pid"
timeout 60 "$app" >"$out/stopped-first-launch.log" 2>&1
stopped_code=$?
kill -CONT "$app_pid"
check "launch beside a stopped instance ends on its own" test "$stopped_code" -ne 124
check "launch beside a stopped instance exits non-zero" test "$stopped_code" -ne 0
check "launch beside a stopped instance says it does not answer" \
  grep -q "another instance holds .* but does not answer" "$out/stopped-first-launch.log"
check "first instance serves on after it is resumed" app_alive

wmctrl -c "$title"
check "closing main ends the application" wait_for 10 app_gone
wait "$app_pid"
check "exit code 0 after closing main" test $? -eq 0

# --- Signed in: the score widget and the radar window -------------------------------------
# A session is put into the Secret Service the way the application keeps it, so that the main
# window starts signed in; the buttons are then pressed through the accessibility tree.
signed_in_title="$title · 看盘"
workarea_width=$(xprop -root _NET_WORKAREA | sed -E 's/.*= *[0-9]+, *[0-9]+, *([0-9]+),.*/\1/')

"$build/sim/goalscope-standin" --port 0 >"$out/standin.log" 2>&1 &
pids+=($!)
standin_ready() { grep -q '^listening ' "$out/standin.log"; }
check "stand-in platform starts" wait_for 10 standin_ready
standin_base=$(sed -n 's/^listening //p' "$out/standin.log")
read -r account password < <(sed -n 's/^demo account \([^ ]*\) password \([^ ]*\) role USER$/\1 \2/p' "$out/standin.log")
export GSCOPE_API_BASE="$standin_base/api/predictx"

check "session signed in at the stand-in and kept in the secret store" store_session "$account" "$password"

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
window_count() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
has_window() { [[ -n $(window_named "$1") ]]; }
no_window() { ! has_window "$1"; }
press() { timeout 30 "$here/page_control.py" press "$@"; }
net_atoms() { xprop -id "$1" "$2" | cut -s -d= -f2 | tr -d ' ' | tr , '\n'; }
has_atom() { net_atoms "$1" "$2" | grep -qx "$3"; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -E 's/.*# *(0x[0-9a-f]+).*/\1/'; }
is_active() { (( $(active_window) == $1 )); }
stays_absent() {  # stays_absent SECONDS TITLE: no such window shows up meanwhile
  local deadline=$((SECONDS + $1))
  while ((SECONDS < deadline)); do has_window "$2" && return 1; sleep 0.2; done
}
# Where the window manager placed the frame, and the inner size: "x y width height".
frame_geometry() {
  local left top
  IFS=', ' read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | cut -d= -f2)
  xwininfo -id "$1" | awk -v l="$left" -v t="$top" '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
    END {print x - l, y - t, w, h}'
}
geometry_is() { [[ $(frame_geometry "$1") == "$2" ]]; }
minimum_size() { xprop -id "$1" WM_NORMAL_HINTS | sed -nE 's/.*minimum size: ([0-9]+) by ([0-9]+).*/\1 \2/p'; }
above_window() {  # above_window LOWER UPPER: UPPER is stacked above LOWER
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | cut -d# -f2 | tr -d ' ' | tr , '\n' | xargs -n1 printf '%d\n')
  (( $(grep -nx "$(( $1 ))" <<<"$order" | cut -d: -f1) < $(grep -nx "$(( $2 ))" <<<"$order" | cut -d: -f1) ))
}

# check_helper_window NAME TITLE WIDTH HEIGHT MIN_WIDTH MIN_HEIGHT RIGHT_INSET Y
check_helper_window() {
  local name=$1 window_title=$2 width=$3 height=$4 min_width=$5 min_height=$6 inset=$7 y=$8 window x
  check "$name opens as \"$window_title\"" wait_for 20 has_window "$window_title"
  window=$(window_named "$window_title")
  [[ -n $window ]] || return
  x=$((workarea_width - inset > 8 ? workarea_width - inset : 8))
  wait_for 5 geometry_is "$window" "$x $y $width $height"
  read -r got_x got_y got_width got_height < <(frame_geometry "$window")
  check "$name inner size is $width x $height (got $got_width x $got_height)" \
    test "$got_width $got_height" = "$width $height"
  check "$name frame at $x, $y (got $got_x, $got_y)" test "$got_x $got_y" = "$x $y"
  check "$name minimum size is $min_width x $min_height" test "$(minimum_size "$window")" = "$min_width $min_height"
  check "$name is always on top" has_atom "$window" _NET_WM_STATE _NET_WM_STATE_ABOVE
  check "$name is resizable" has_atom "$window" _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_RESIZE
}

# Reaps the application; one that failed to end is killed first, so its exit code shows that.
stop_leftover_app() {
  app_alive && kill "$app_pid"
  wait "$app_pid"
}

widget_title="$title · 实时比分"
radar_title="$title · 异动雷达"

"$app" >"$out/app-signed-in.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
check "main window starts signed in from the stored session" wait_for 30 has_window "$signed_in_title"
main=$(window_named "$signed_in_title")
# A fresh profile has no remembered widget: nothing opens until a button is pressed.
check "no score widget opens by itself" stays_absent 2 "$widget_title"
check "no radar window opens by itself" no_window "$radar_title"

check "press 🪟 比分小窗 in the header" press "$signed_in_title" "🪟 比分小窗"
check_helper_window "score widget" "$widget_title" 380 480 300 240 396 96
open_radar() { press "$signed_in_title" "$account ▾" && press "$signed_in_title" "📡 异动雷达小窗"; }
check "press the account button, then 📡 异动雷达小窗 in its menu" open_radar
check_helper_window "radar window" "$radar_title" 460 560 360 320 480 120

widget=$(window_named "$widget_title")
radar=$(window_named "$radar_title")
if [[ -n $main && -n $widget && -n $radar ]]; then
  xdotool windowactivate --sync "$main" 2>/dev/null
  check "main window activated" wait_for 5 is_active "$main"
  check "score widget stays above the active main window" above_window "$main" "$widget"
  check "radar window stays above the active main window" above_window "$main" "$radar"
  sleep 1
  import -window root "$out/helper-windows.png" 2>/dev/null

  press "$signed_in_title" "🪟 比分小窗"
  check "pressing 🪟 比分小窗 again focuses the open widget" wait_for 5 is_active "$widget"
  check "still one score widget" test "$(window_count "$widget_title")" -eq 1
fi

wmctrl -i -c "$main"
check "closing main closes the score widget" wait_for 10 no_window "$widget_title"
check "closing main closes the radar window" wait_for 10 no_window "$radar_title"
check "application ends after closing main (helpers open)" wait_for 10 app_gone
stop_leftover_app
check "exit code 0 after closing main with helpers open" test $? -eq 0

# The score widget was left open, so the next start reopens it; the radar is not remembered.
"$app" >"$out/app-restart.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
check "main window starts again signed in" wait_for 30 has_window "$signed_in_title"
check "score widget reopens at start" wait_for 20 has_window "$widget_title"
check "radar window does not reopen" stays_absent 2 "$radar_title"
sleep 1
import -window root "$out/widget-reopened.png" 2>/dev/null
wmctrl -i -c "$(window_named "$signed_in_title")"
check "application ends after closing main again" wait_for 10 app_gone
stop_leftover_app
check "exit code 0 after the second run" test $? -eq 0

# --- The streaming studio ------------------------------------------------------------------
# On a desktop of its own (it needs a sound server, a window to capture and the ingests); its
# checks count with these.
"$here/studio_window.sh" "$build" "$out" >"$out/studio.log" 2>&1
grep -E '^(ok|FAIL) ' "$out/studio.log"
if [[ $(tail -1 "$out/studio.log") =~ ^studio\ desktop:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
  passed=$((passed + BASH_REMATCH[1])) failed=$((failed + BASH_REMATCH[2]))
else
  echo "FAIL the studio checks did not finish; see studio.log"
  failed=$((failed + 1))
fi

echo "desktop: $passed passed, $failed failed"
((failed == 0))
