#!/usr/bin/env bash
# The host finds the plug-in through Software\MozillaPlugins alone: in a
# fresh Wine prefix of its own, register.cmd registers the build folder per
# user and then per machine, the host is pointed at an empty plug-ins folder,
# and after unregister.cmd it finds nothing. Registered per user and per
# machine, and once more spelled otherwise, beside a plug-ins folder that
# holds it too, the one file is one plug-in, named by the first place that
# found it, to the page host and to the bridge alike.
#   registry_discovery.sh PRODUCT.env BIN_FOLDER PAGE.js
set -euo pipefail
. "$1"
bin=$2
page=$3
page_side=$(cd "$(dirname "$0")/../.." && pwd)/host/page-side/main.js

# Each step says when it starts: the fresh prefix alone takes about 10 s.
step() { echo "registration test, ${SECONDS} s: $*"; }
step "a fresh Wine prefix of its own"
. "$(dirname "$0")/../fresh-prefix.sh"
mkdir "$work/empty"
empty=$(winepath -w "$work/empty")

# Runs the host on the page with the plug-ins folder given (the empty one
# when none is), prints what it said, keeping that in $output, and fails
# unless it exits with the status given.
run_host() {
  local expected=$1 folder=${2:-$empty} status=0
  output=$(wine_run node "$page_side" "--plugin-side=$bin/npmorvane-plugin.exe" "--plugins=$folder" "$page") || status=$?
  echo "$output"
  [ "$status" -eq "$expected" ]
}

key="Software\\MozillaPlugins\\@kelvora/npMorvane,version=$PRODUCT_VERSION"
expect_found() {
  local where=$1
  run_host 0
  grep -qF "found registered under $where\\$key" <<<"$output"
  grep -qF "the registered plug-in drove the component" <<<"$output"
  grep -qxF "plug-ins listed: 1" <<<"$output"
}

cd "$bin"
step "registering for the current user"
wine_run wine cmd /c register.cmd
expect_found HKEY_CURRENT_USER
wine_run wine cmd /c unregister.cmd

step "registering for the machine"
wine_run wine cmd /c register.cmd /machine
expect_found HKEY_LOCAL_MACHINE
wine_run wine cmd /c unregister.cmd /machine

run_host 2
grep -qF "no plug-in serves application/grid-plugin-version-1.0.0.1" <<<"$output"

step "registering per user and per machine, and spelled otherwise, the plug-in of the plug-ins folder"
wine_run wine cmd /c register.cmd
wine_run wine cmd /c register.cmd /machine
folder=$(winepath -w "$bin")
folder=${folder%\\}
spelled=$(tr '[:lower:]\\' '[:upper:]/' <<<"$folder")/./NPMORVANE.DLL
wine_run wine reg add 'HKLM\Software\MozillaPlugins\@spelled-otherwise' /v Path /d "$spelled" /f
run_host 0 "$folder"
grep -qF "found in the plug-ins folder $folder" <<<"$output"
grep -qxF "plug-ins listed: 1" <<<"$output"
for found in "registered under HKEY_CURRENT_USER\\$key" "registered under HKEY_LOCAL_MACHINE\\$key" \
             "registered under HKEY_LOCAL_MACHINE\\Software\\MozillaPlugins\\@spelled-otherwise"; do
  grep -F "found $found, is the file found in the plug-ins folder $folder" <<<"$output" | grep -q "^host: passed over: "
done
expect_found HKEY_CURRENT_USER

step "the bridge beside the plug-in, which it finds in its folder and three times registered"
origin=http://127.0.0.1:9
wine_run wine reg add 'HKCU\Software\npMorvane\Bridge' /v AllowedOrigins /d "$origin" /f
wine "$bin/npmorvane-bridge.exe" --port=0 </dev/null >"$work/bridge.log" 2>&1 &
bridge=$!
trap 'kill "$bridge" 2>/dev/null || true; finish' EXIT
for _ in $(seq 600); do
  grep -q "listening on" "$work/bridge.log" && break
  kill -0 "$bridge" 2>/dev/null || break
  sleep 0.1
done
tr -d '\r' <"$work/bridge.log"
port=$(tr -d '\r' <"$work/bridge.log" | sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p')
[ -n "$port" ]
grep -qF "found in the plug-ins folder $folder" "$work/bridge.log"
# What a page learns of the plug-ins, as the bridge's script asks.
listed=$(node -e '
  const [port, origin] = process.argv.slice(1);
  const request = require("node:http").request({ host: "127.0.0.1", port, method: "POST", path: "/npmorvane/api",
    headers: { Origin: origin } }, (response) => {
    let text = "";
    response.on("data", (data) => { text += data; });
    response.on("end", () => console.log(JSON.parse(text).plugins.map((p) => p.filename).join(" ")));
  });
  request.end(JSON.stringify({ op: "page" }));' "$port" "$origin")
echo "the bridge lists: $listed"
[ "$listed" = npMorvane.dll ]
kill "$bridge"
wait "$bridge" || true
wine_run wine cmd /c unregister.cmd
wine_run wine cmd /c unregister.cmd /machine
wine_run wine reg delete 'HKLM\Software\MozillaPlugins\@spelled-otherwise' /f

# Entries that lead nowhere are named with why.
step "entries that lead nowhere"
wine_run wine reg add 'HKCU\Software\MozillaPlugins\@stale' /v Path /d 'C:\nowhere\npStale.dll' /f
wine_run wine reg add 'HKCU\Software\MozillaPlugins\@pathless' /v Description /d 'no Path' /f
run_host 2
grep -qF 'host: passed over: HKEY_CURRENT_USER\Software\MozillaPlugins\@stale names a Path that does not exist: C:\nowhere\npStale.dll' <<<"$output"
grep -qF 'host: passed over: HKEY_CURRENT_USER\Software\MozillaPlugins\@pathless has no Path' <<<"$output"
echo "registration found, per user and per machine, one file listed once by both hosts, gone after unregistering, and stale entries named"
