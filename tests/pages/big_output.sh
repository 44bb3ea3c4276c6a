#!/usr/bin/env bash
# A page's output of any size reaches the standard output whole, alone and
# as the second page of a run, whose output waits for the first's.
#   big_output.sh PLUGIN_SIDE PAGES_FOLDER
set -euo pipefail
host=(node "$(cd "$(dirname "$0")/../.." && pwd)/host/page-side/main.js" "--plugin-side=$1")
pages=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME LINES ARGUMENTS...: the run passes and prints LINES lines of a
# megabyte or more.
check() {
  local name=$1 lines=$2 status=0
  shift 2
  "${host[@]}" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  long=$(awk 'length($0) > 1048576' "$work/out" | wc -l)
  if [ "$status" -ne 0 ] || [ "$long" -ne "$lines" ] || ! grep -q '^70 passed, 0 failed$' "$work/out"; then
    cat "$work/err"
    tail -c 300 "$work/out"
    echo "FAIL: $name: status $status, $long long lines of $lines"
    failures=$((failures + 1))
  else
    echo "$name: status 0, $long lines of a megabyte, the count at the end"
  fi
}
check alone 70 "$pages/big_names.html"
check second 70 --jobs=2 "$pages/many/second.html" "$pages/big_names.html"
[ "$failures" -eq 0 ]
