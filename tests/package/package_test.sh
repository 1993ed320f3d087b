#!/usr/bin/env bash
# The Debian package as scripts/package builds it: lintian finds no error, the desktop entry
# and the AppStream metainfo validate, the control fields carry the project's version and the
# dependencies, the program is stripped with its debug information in the -dbgsym package, and
# the program unpacked from the package (dpkg -x into a temporary root) serves the page in
# browser mode against the stand-in, where a demo account signs in and sees the board.
# Runs inside scripts/with-keyring; the stand-in comes from BUILD_DIR (the normal build).
# Usage: package_test.sh BUILD_DIR OUTPUT_DIR
# Prints one line per check and, last, "package: N passed, N failed".
set -uo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
app_id=com.goalscope.analyst-assistant.cn
mkdir -p "$out"

passed=0 failed=0
check() {  # check NAME COMMAND...: runs the command, prints "ok"/"FAIL" and counts it
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

started=$SECONDS
if ! "$root/scripts/package" >"$out/package.log" 2>&1; then
  tail -40 "$out/package.log"
  echo "FAIL scripts/package builds the package"
  echo "package: 0 passed, 1 failed"
  exit 1
fi
echo "note: release build and packaging took $((SECONDS - started)) s"
deb=$(ls "$root"/build/package/goalscope-cn_*.deb)
ddeb=$(ls "$root"/build/package/goalscope-cn-dbgsym_*.ddeb)
echo "note: package $(stat -c %s "$deb") bytes, installed size $(dpkg-deb --field "$deb" Installed-Size) KiB"

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
unpacked=$workdir/root
dpkg -x "$deb" "$unpacked"
program=$unpacked/usr/bin/GOALSCOPE-CN

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
project_version=$(sed -n 's/^project(goalscope VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "the package's version is the project's ($project_version)" test "$(field Version)" = "$project_version"
depends=$(field Depends)
check "it depends on the libraries the program links" grep -q 'libwebkit2gtk-4.1-0 (>=' <<<"$depends"
has_all() { local item; for item in "${@:2}"; do [[ $1 == *"$item"* ]] || return 1; done; }
check "it depends on what the program runs" \
  has_all "$depends" ffmpeg gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad \
  gstreamer1.0-nice fonts-noto-cjk
check "it recommends gnome-keyring" grep -q gnome-keyring <<<"$(field Recommends)"

# Debian's checks.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1
lintian_code=$?
check "lintian finds no error" test "$lintian_code" -eq 0
grep -E '^[EW]: ' "$out/lintian.log" | sed 's/^/  lintian /'
desktop_file=$unpacked/usr/share/applications/$app_id.desktop
metainfo=$unpacked/usr/share/metainfo/$app_id.metainfo.xml
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop_file"
# --no-net: the screenshots are checked against docs/screenshots below instead of fetched.
check "appstreamcli accepts the metainfo" appstreamcli validate --no-net "$metainfo"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop_file")
check "the desktop entry starts the packaged program" test -x "$unpacked/usr/bin/$exec_program"

screenshots_present() {
  local image name size
  while read -r image; do
    name=${image##*/}
    size=$(identify -format '%wx%h' "$root/docs/screenshots/$name" 2>/dev/null) || return 1
    [[ $size == 1280x820 ]] || return 1
  done < <(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
}
check "the metainfo's screenshots are in docs/screenshots" screenshots_present

icons_sized() {
  local dir size
  for size in 16 22 24 32 48 64 128 256 512; do
    dir=$unpacked/usr/share/icons/hicolor/${size}x${size}/apps
    [[ $(identify -format '%wx%h' "$dir/$app_id.png" 2>/dev/null) == "${size}x${size}" ]] || return 1
  done
  test -s "$unpacked/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
}
check "the icons are in the hicolor theme at their sizes" icons_sized

# The program is stripped and its debug information is in the -dbgsym package.
debug_apart() {
  local id
  file "$program" | grep -q ', stripped' || return 1
  id=$(readelf -n "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  dpkg-deb --contents "$ddeb" | grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$"
}
check "the program is stripped, its debug information kept apart" debug_apart
check "no build-tree path is compiled into the program" bash -c '! grep -aqF "$1" "$2"' _ "$root" "$program"

# The unpacked program in browser mode: the page comes from inside it.
(cd "$root/web" && GSCOPE_BUILD_DIR="$build" GSCOPE_PACKAGE_PROGRAM="$program" \
  npx playwright test --config e2e/playwright.package.config.ts --output "$out/playwright") >"$out/e2e.log" 2>&1
e2e_code=$?
check "the unpacked program signs a demo account in and shows the board" test "$e2e_code" -eq 0
[[ $e2e_code -eq 0 ]] || tail -40 "$out/e2e.log"

echo "package: $passed passed, $failed failed"
((failed == 0))
