#!/usr/bin/env bash
# Runs started together keep their own Wine servers: a short run that fails
# ends while a ten-second run goes on, and each gives its own status; and a
# run whose server is stopped under it does not pass.
#   concurrent_runs.sh WINE_ENV BIN_FOLDER PAGES_FOLDER
set -euo pipefail
. "$1"
host=("node" "$(cd "$(dirname "$0")/../.." && pwd)/host/page-side/main.js" "--plugin-side=$2/npmorvane-plugin.exe")
pages=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME COMMAND...: the command's output in $work/NAME, its status in
# $work/NAME.status.
run() {
  local name=$1 status=0
  shift
  "$@" </dev/null >"$work/$name" 2>&1 || status=$?
  echo "$status" >"$work/$name.status"
}

expect() {
  local name=$1 status=$2 line=$3
  tr -d '\r' <"$work/$name"
  if [ "$(cat "$work/$name.status")" != "$status" ]; then
    echo "the $name run ended with status $(cat "$work/$name.status"), not $status"
    exit 1
  fi
  grep -qF "$line" "$work/$name"
}

# The run's own server, stopped while the page runs: Wine then ends the page
# host with status 0, which must not count. It runs beside the others.
stopped_under_the_page() {
  "${host[@]}" "$pages/slow.js" &
  sleep 3
  wineserver -k
  wait $! || true
}
run stopped wine_isolated stopped_under_the_page &
stopped=$!
run slow wine_isolated "${host[@]}" "$pages/slow.js" &
slow=$!
sleep 2
run short wine_isolated "${host[@]}" "$pages/mistake.js"
expect short 1 "uncaught TypeError"
wait $slow
expect slow 0 "the slow page ran to its end"
wait $stopped
expect stopped 3 "the run's Wine server ended before the run did"
# Its plug-in side ended with the server: the page's next call learns so at
# once, rather than waiting for an answer until the time limit.
if grep -q "TIME LIMIT" "$work/stopped"; then
  echo "the page of the stopped run waited for its ended plug-in side until the time limit"
  exit 1
fi
echo "runs started together gave their own results"
