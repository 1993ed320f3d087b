#!/usr/bin/env bash
# Runs a command on a desktop of its own: Xvfb with openbox, and a PulseAudio with a null sink
# in a private runtime folder (so it never meets the user's sound server). Everything started
# here is ended when the command ends. Usage: with_desktop.sh [--no-shm] COMMAND...
# --no-shm: an X server without shared memory, as a display on another machine would be.
set -uo pipefail
server_options=()
if [[ ${1:-} == --no-shm ]]; then
  server_options+=(-extension MIT-SHM)
  shift
fi
workdir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset "${server_options[@]}" >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&5 || { echo "Xvfb did not start"; cat "$workdir/xvfb.log"; exit 1; }
export DISPLAY=":$display"
wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.1; done
}
# -noreset: the server would otherwise reset whenever its last client leaves (the probe
# below), refusing whoever connects meanwhile. The window manager comes once it answers.
wait_for 10 xprop -root -len 0 _NET_CLIENT_LIST >/dev/null 2>&1 || { echo "X server does not answer"; cat "$workdir/xvfb.log"; exit 1; }
openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)

mkdir -m 0700 "$workdir/runtime"
export XDG_RUNTIME_DIR="$workdir/runtime" PULSE_RUNTIME_PATH="$workdir/runtime/pulse" HOME="$workdir"
export PULSE_SERVER="unix:$workdir/runtime/pulse.sock"
pulseaudio -n --daemonize=no --exit-idle-time=60 --use-pid-file=no --disallow-module-loading \
  -L "module-null-sink sink_name=capture_test rate=48000" \
  -L "module-native-protocol-unix socket=$workdir/runtime/pulse.sock auth-anonymous=1" \
  >"$workdir/pulse.log" 2>&1 &
pids+=($!)

ready() {
  # The window manager is up once it publishes its client list (empty at first).
  xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'WINDOW' && pactl info >/dev/null 2>&1
}
wait_for 10 ready || { echo "desktop did not come up"; cat "$workdir"/*.log; exit 1; }
"$@"
code=$?
[[ $code -eq 0 ]] || tail -n 20 "$workdir"/*.log
exit $code
