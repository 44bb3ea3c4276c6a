#!/usr/bin/env bash
# The host finds the plug-in through Software\MozillaPlugins alone: in a
# fresh Wine prefix of its own, register.cmd registers the build folder per
# user and then per machine, the host is pointed at an empty plug-ins folder,
# and after unregister.cmd it finds nothing.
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

# Runs the host on the page, prints what it said, keeping that in $output,
# and fails unless it exits with the status given.
run_host() {
  local expected=$1 status=0
  output=$(wine_run node "$page_side" "--plugin-side=$bin/npmorvane-plugin.exe" "--plugins=$empty" "$page") || status=$?
  echo "$output"
  [ "$status" -eq "$expected" ]
}

expect_found() {
  local where=$1
  run_host 0
  grep -qF "found registered under $where\\Software\\MozillaPlugins\\@kelvora/npMorvane,version=$PRODUCT_VERSION" <<<"$output"
  grep -qF "the registered plug-in drove the component" <<<"$output"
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

# Entries that lead nowhere are named with why.
step "entries that lead nowhere"
wine_run wine reg add 'HKCU\Software\MozillaPlugins\@stale' /v Path /d 'C:\nowhere\npStale.dll' /f
wine_run wine reg add 'HKCU\Software\MozillaPlugins\@pathless' /v Description /d 'no Path' /f
run_host 2
grep -qF 'host: passed over: HKEY_CURRENT_USER\Software\MozillaPlugins\@stale names a Path that does not exist: C:\nowhere\npStale.dll' <<<"$output"
grep -qF 'host: passed over: HKEY_CURRENT_USER\Software\MozillaPlugins\@pathless has no Path' <<<"$output"
echo "registration found, per user and per machine, gone after unregistering, and stale entries named"
