#!/usr/bin/env bash
# Desktop smoke test: the real WebKitGTK window under Xvfb with a window manager.
# Usage: smoke.sh BUILD_DIR OUTPUT_DIR
# Prints one line per check and, last, "desktop: N passed, N failed".
set -uo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
app="$build/src/shell/GOALSCOPE-CN"
title="GOALSCOPE足球助手"
mkdir -p "$out"

passed=0 failed=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}
wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.2; done
}

workdir=$(mktemp -d)
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export GSCOPE_WEBVIEW_CONSOLE=1
# See README, "Troubleshooting": no GPU here, so WebKit draws without DMA-BUF buffers.
export WEBKIT_DISABLE_DMABUF_RENDERER=1

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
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
"$app" >"$out/second-launch.log" 2>&1
second_code=$?
check "second launch exits 0" test "$second_code" -eq 0
check "first instance stays" app_alive
check "second launch restores the minimised main window" wait_for 10 window_shown
check "no second main window" test "$(xdotool search --name "^$title\$" | wc -l)" -le 1

wmctrl -c "$title"
check "closing main ends the application" wait_for 10 app_gone
wait "$app_pid"
check "exit code 0 after closing main" test $? -eq 0

echo "desktop: $passed passed, $failed failed"
((failed == 0))
