# Starts the real WebKitGTK main window under Xvfb and openbox, signed in as the stand-in's demo
# expert, for the scripts that take desktop pictures. Sourced, not run: the caller sets `build`
# (an absolute build folder) and, to press buttons through the accessibility tree, `accessible=1`,
# then calls start_signed_in_window. Afterwards `window` is the main window's X id, `title` the
# product name, `account` the signed-in account and `workdir` a scratch folder removed on exit
# together with every process started here. Runs inside scripts/with-keyring (a private,
# unlocked Secret Service): the session is put there the way the page keeps it.

source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
app="$build/src/shell/GOALSCOPE-CN"

workdir=$(mktemp -d)
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export XDG_DATA_HOME="$workdir/data" XDG_CACHE_HOME="$workdir/cache"
if [[ ${accessible:-0} == 1 ]]; then unset NO_AT_BRIDGE; else export NO_AT_BRIDGE=1; fi
# See README, "Troubleshooting": no GPU here, so WebKit draws without DMA-BUF buffers.
export WEBKIT_DISABLE_DMABUF_RENDERER=1

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  secret-tool clear "${session_item[@]}" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

start_signed_in_window() {
  exec 5<> <(:)
  Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 10 display <&5 || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
  openbox >"$workdir/openbox.log" 2>&1 &
  pids+=($!)
  if [[ ${accessible:-0} == 1 ]]; then
    # The bus through which page_control.py reaches the page's buttons.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$workdir/at-spi.log" 2>&1 &
    pids+=($!)
    wait_for 10 a11y_bus_up || echo "note: the accessibility bus did not start" >&2
  fi

  "$build/sim/goalscope-standin" --port 0 >"$workdir/standin.log" 2>&1 &
  pids+=($!)
  standin_ready() { grep -q '^listening ' "$workdir/standin.log"; }
  wait_for 10 standin_ready || { echo "the stand-in did not start" >&2; exit 1; }
  export GSCOPE_API_BASE="$(sed -n 's/^listening //p' "$workdir/standin.log")/api/predictx"
  read -r account password < <(sed -n 's/^demo account \([^ ]*\) password \([^ ]*\) role CERTIFIED_EXPERT$/\1 \2/p' "$workdir/standin.log")

  store_session "$account" "$password" || { echo "the demo expert could not sign in" >&2; exit 1; }

  "$app" >"$workdir/app.log" 2>&1 &
  pids+=($!)
  # Signed in, the main window opens on the board.
  board_window() { xdotool search --onlyvisible --name "^$title · 看盘\$" 2>/dev/null | head -1; }
  has_board() { [[ -n $(board_window) ]]; }
  wait_for 30 has_board || { echo "the board window did not appear" >&2; cat "$workdir/app.log" >&2; exit 1; }
  window=$(board_window)
}
