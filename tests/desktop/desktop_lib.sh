# What the desktop scripts share: the product's names in the window system and the secret
# store, the counted checks, polling, the accessibility bus and a stored session. Sourced, not
# run.

title="GOALSCOPE足球助手"
# The application's session item in the Secret Service.
session_item=(service com.goalscope.analyst-assistant.cn account session)

passed=0 failed=0
check() {  # check NAME COMMAND...: runs the command, prints "ok"/"FAIL" and counts it
  local name=$1; shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}
wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.2; done
}

# Whether the accessibility bus runs, through which the scripts work the page's controls.
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}

# store_session ACCOUNT PASSWORD: signs in at GSCOPE_API_BASE and puts the session into the
# secret store the way the page keeps it (expiresAt a local time in ms since the epoch), so
# that the window starts signed in.
store_session() {
  local reply session
  reply=$(jq -n --arg account "$1" --arg password "$2" '{$account, $password}' |
    curl -sf -H 'Content-Type: application/json' --data-binary @- "$GSCOPE_API_BASE/auth/login") || return 1
  session=$(jq -ce --arg account "$1" 'select(.code == 0) | .data |
    {$account, accessToken, refreshToken, expiresAt: ((now + .expiresIn) * 1000 | floor), clientRole}' <<<"$reply") ||
    return 1
  printf '%s' "$session" | secret-tool store --label="$title: session" "${session_item[@]}"
}
