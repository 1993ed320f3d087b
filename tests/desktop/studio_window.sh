#!/usr/bin/env bash
# The streaming studio in the real WebKitGTK window under Xvfb, worked through the
# accessibility tree as a user would: a test X window playing a tone is captured as the
# background (its picture must reach the preview), then the same studio pushes to a local
# nginx-rtmp (ffprobe reads H.264 and AAC back, and the tone is in the sound), relays WebM to
# the stand-in agent (the recording decodes), and, with the WebRTC route chosen, says that
# this window has no WebRTC. Everything runs on a private X server, sound server, stand-in
# and nginx. Runs inside scripts/with-keyring (a private, unlocked Secret Service).
# Usage: studio_window.sh BUILD_DIR OUTPUT_DIR [PICTURE_PNG]
#   PICTURE_PNG: where to save the picture of the studio capturing the test window
#   (docs/screenshots/stream-desktop.png); OUTPUT_DIR always gets one.
# Prints one line per check and, last, "studio desktop: N passed, N failed".
set -uo pipefail
(($# >= 2)) || { sed -n 's/^# Usage: //p' "$0" >&2; exit 2; }
build=$(realpath "$1")
out=$(realpath -m "$2")
picture=$(realpath -m "${3:-$out/stream-desktop.png}")
here=$(dirname "$(realpath "$0")")
source "$here/desktop_lib.sh"
app="$build/src/shell/GOALSCOPE-CN"
test_window_title="采集测试窗口"
push_seconds=10
mkdir -p "$out"

finish() {
  echo "studio desktop: $passed passed, $failed failed"
  ((failed == 0))
  exit
}

workdir=$(mktemp -d)
mkdir -m 0700 "$workdir/runtime"
export XDG_RUNTIME_DIR="$workdir/runtime" XDG_DATA_HOME="$workdir/data" XDG_CACHE_HOME="$workdir/cache"
export PULSE_RUNTIME_PATH="$workdir/runtime/pulse" PULSE_SERVER="unix:$workdir/runtime/pulse.sock"
export GSCOPE_WEBVIEW_CONSOLE=1
# The studio's controls are worked through the accessibility tree.
unset NO_AT_BRIDGE
# See README, "Troubleshooting": no GPU here, so WebKit draws without DMA-BUF buffers.
export WEBKIT_DISABLE_DMABUF_RENDERER=1
secret-tool clear "${session_item[@]}" 2>/dev/null

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  secret-tool clear "${session_item[@]}" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

# --- The desktop: X server, window manager, accessibility bus, sound server ----------------
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$out/studio-xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&5 || { echo "FAIL Xvfb did not start"; finish; }
export DISPLAY=":$display"
wait_for 10 xprop -root -len 0 _NET_CLIENT_LIST >/dev/null 2>&1
openbox --sm-disable >"$out/studio-openbox.log" 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/studio-at-spi.log" 2>&1 &
pids+=($!)
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-module-loading \
  -L "module-null-sink sink_name=studio_test rate=48000" \
  -L "module-native-protocol-unix socket=$workdir/runtime/pulse.sock auth-anonymous=1" \
  >"$out/studio-pulse.log" 2>&1 &
pids+=($!)
desktop_up() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q WINDOW && pactl info >/dev/null 2>&1 && a11y_bus_up; }
check "X desktop, accessibility bus and sound server start" wait_for 15 desktop_up

# --- The outside services: stand-in platform and agent, nginx-rtmp -------------------------
# nginx may write as another user: its folder is open to it.
mkdir -p "$workdir/streams" "$workdir/rtmp"
chmod 0711 "$workdir"
chmod 0777 "$workdir/rtmp"
"$build/sim/goalscope-standin" --port 0 --test-routes --stream-dir "$workdir/streams" >"$out/studio-standin.log" 2>&1 &
pids+=($!)
standin_ready() { grep -qs '^listening ' "$out/studio-standin.log"; }
check "stand-in platform starts" wait_for 10 standin_ready || finish
standin_base=$(sed -n 's/^listening //p' "$out/studio-standin.log")
export GSCOPE_API_BASE="$standin_base/api/predictx"
read -r account password < <(sed -n 's/^demo account \([^ ]*\) password \([^ ]*\) role CERTIFIED_EXPERT$/\1 \2/p' "$out/studio-standin.log")

rtmp_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -e "s|@DIR@|$workdir/rtmp|g" -e "s|@PORT@|$rtmp_port|g" "$here/../media/nginx-rtmp.conf.in" >"$workdir/rtmp/nginx.conf"
nginx -p "$workdir/rtmp" -c "$workdir/rtmp/nginx.conf" -e "$out/studio-nginx.log" >>"$out/studio-nginx.log" 2>&1 &
pids+=($!)
rtmp_up() { (exec 3<>"/dev/tcp/127.0.0.1/$rtmp_port") 2>/dev/null; }
check "nginx-rtmp listens" wait_for 10 rtmp_up || finish

# --- The window to capture, with its tone, and the application signed in ------------------
"$build/tests/capture_test_window" "$test_window_title" --tone 440 >"$out/studio-test-window.log" 2>&1 &
pids+=($!)
test_window_shown() { xdotool search --onlyvisible --class GscopeTestWindow >/dev/null 2>&1; }
check "test window appears" wait_for 10 test_window_shown
test_window=$(xdotool search --onlyvisible --class GscopeTestWindow | head -1)
# Beside the main window rather than under it, so that the picture shows both.
xdotool windowmove "$test_window" 1270 60 2>/dev/null

check "expert session kept in the secret store" store_session "$account" "$password" || finish

"$app" >"$out/studio-app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
board_window() { xdotool search --onlyvisible --name "^$title · 看盘\$" 2>/dev/null | head -1; }
has_board() { [[ -n $(board_window) ]]; }
check "main window starts signed in on the board" wait_for 40 has_board || finish
main=$(board_window)
xdotool windowmove "$main" 0 0 2>/dev/null

# The main window's title names its tab, so every step looks it up again.
page() {  # page COMMAND ARGUMENTS...: page_control.py on the main window
  local command=$1; shift
  timeout 40 "$here/page_control.py" "$command" "$(xdotool getwindowname "$main")" "$@"
}
page_text() { page text 2>/dev/null; }
shows() { page_text | grep -qF -- "$1"; }
# The page's own text, for a failure's record.
note_page() { page_text >"$out/studio-page-$1.txt"; }

open_studio() { page press "$account ▾" && page press "📡 推流 / 直播间"; }
check "account menu opens the studio" open_studio
check "studio shows its push controls" wait_for 30 shows "开始推流"

# --- Capturing the test window ------------------------------------------------------------
check "background source: 捕获窗口" page press "捕获窗口"
check "the test window is offered and chosen" page choose "选择要采集的窗口" "$test_window_title"
check "press 开始采集" page press "开始采集"
check "studio says it captures the test window" wait_for 20 shows "采集中：GscopeTestWindow — $test_window_title"
check "and that the window's sound comes along" wait_for 10 shows "窗口音频已继承"
note_page capture

# The picture: the test window paints pure red, green and blue bands, which nothing else on
# the studio screen shows; the preview must show each over a fair area.
# The page scrolled to the pressed buttons; back to its top, where the preview is, and the
# pointer out of the way so that no hover state is drawn.
xdotool mousemove 600 300 click --repeat 8 --delay 50 4
xdotool mousemove 1599 999
sleep 3
import -window "$main" "$out/stream-desktop.png" 2>/dev/null
band_pixels() {  # band_pixels COLOUR: pixels of the picture within 4 % of that colour
  convert "$out/stream-desktop.png" -alpha off -fuzz 4% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}
preview_shows_bands() {
  local colour count
  for colour in '#ff0000' '#00ff00' '#0000ff'; do
    count=$(band_pixels "$colour")
    echo "     $colour: $count pixels" >>"$out/studio-bands.txt"
    ((count >= 8000)) || return 1
  done
}
check "the preview shows the captured window's colour bands" preview_shows_bands
if [[ $picture != "$out/stream-desktop.png" ]]; then
  mkdir -p "$(dirname "$picture")"
  cp "$out/stream-desktop.png" "$picture"
fi

# --- Local push to nginx-rtmp ------------------------------------------------------------
# Typed as a user would; a loaded machine can drop keys, so what the field holds is read back.
set_target() {
  local attempt
  for attempt in 1 2 3; do
    page focus "推流地址" || return 1
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 40 "$1"
    sleep 0.5
    [[ $(page value "推流地址") == "$1" ]] && return 0
  done
  return 1
}
app_ffmpeg() { pgrep -P "$app_pid" -x ffmpeg >/dev/null; }
no_app_ffmpeg() { [[ -z $(app_ffmpeg) ]]; }
probe() {  # probe FILE: "codec_type codec_name" lines
  ffprobe -v error -show_entries stream=codec_type,codec_name -of csv=p=0 "$1" 2>/dev/null
}

check "target typed" set_target "rtmp://127.0.0.1:$rtmp_port/live/desktop"
check "press 开始推流 (local push)" page press "开始推流"
check "status line says the push is live" wait_for 30 shows "WebRTC：已连接"
check "the host runs its ffmpeg" wait_for 5 app_ffmpeg
recording="$workdir/rtmp/desktop.flv"
# ffmpeg can take long to publish its first frames on a busy machine; the push runs its
# seconds from then on.
publishing() { [[ -s $recording ]]; }
check "nginx-rtmp receives the push" wait_for 90 publishing
sleep "$push_seconds"
note_page local-push
check "press 停止推流" page press "停止推流"
check "no ffmpeg left after the stop" wait_for 10 no_app_ffmpeg
check "nginx-rtmp recorded H.264 video" grep -qx 'h264,video' <(probe "$recording")
check "nginx-rtmp recorded AAC sound" grep -qx 'aac,audio' <(probe "$recording")
# The tone of the captured window, through the studio's mixer: not silence.
loudest() {
  ffmpeg -v info -i "$recording" -map 0:a -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB/\1/p'
}
window_sound_pushed() {
  local level
  level=$(loudest)
  echo "     loudest sample of the local push: ${level:-none} dB" >>"$out/studio-bands.txt"
  [[ -n $level ]] && awk -v l="$level" 'BEGIN { exit !(l > -30) }'
}
check "the pushed sound carries the window's tone" window_sound_pushed
# The pushed picture is the studio's: a frame from the middle of the recording shows the
# captured window's bands (H.264 shifts pure colours a little, hence the wider margin).
pushed_shows_bands() {
  local colour count
  ffmpeg -v error -y -ss "$((push_seconds / 2))" -i "$recording" -frames:v 1 "$out/studio-pushed-frame.png" || return 1
  for colour in '#ff0000' '#00ff00' '#0000ff'; do
    count=$(convert "$out/studio-pushed-frame.png" -alpha off -fuzz 12% -fill black +opaque "$colour" -fill white -opaque "$colour" \
      -format '%[fx:round(mean*w*h)]' info:)
    echo "     pushed $colour: $count pixels" >>"$out/studio-bands.txt"
    ((count >= 20000)) || return 1
  done
}
check "the pushed picture shows the captured window's colour bands" pushed_shows_bands
cp "$recording" "$out/studio-local-push.flv" 2>/dev/null
cp "$workdir/rtmp/error.log" "$out/studio-nginx-error.log" 2>/dev/null

# --- Relay (compatibility mode) to the stand-in agent ------------------------------------
check "compatibility mode on" page press "兼容模式（WS 中继）"
check "press 开始推流 (relay)" page press "开始推流"
check "status says the relay socket is connected" wait_for 30 shows "WS：已连接"
sleep "$push_seconds"
note_page relay
check "press 停止推流" page press "停止推流"
relay_file() {
  curl -sf "$GSCOPE_API_BASE/__test/stream" | jq -er '[.data.recordings[] | select(.bytes > 0) | .path] | last // empty'
}
check "the agent recorded the relay" wait_for 15 relay_file >/dev/null
relayed=$(relay_file 2>/dev/null)
relay_plays() { [[ -n $relayed ]] && ffmpeg -v error -xerror -i "$relayed" -f null - 2>"$out/studio-relay-decode.log"; }
check "the relayed WebM has VP8 video" grep -qx 'vp8,video' <(probe "$relayed")
check "the relayed WebM decodes to its end" relay_plays
[[ -n $relayed ]] && cp "$relayed" "$out/studio-relay.webm"

# --- The WebRTC route --------------------------------------------------------------------
check "compatibility mode off" page press "兼容模式（WS 中继）"
check "local push off" page press "本机直推（rtmp/srt 由本机 ffmpeg 编码，不经过云）"
check "the WebRTC route says this window has no WebRTC" wait_for 10 shows "当前窗口不支持 WebRTC（RTCPeerConnection）"
note_page webrtc

app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wmctrl -i -c "$main"
check "closing the main window ends the application" wait_for 15 app_gone
finish
