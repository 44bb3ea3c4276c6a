#!/usr/bin/env bash
# script/page --help: script/page's own usage, with its two forms (PAGE.html
# and PAGE.js) and every option of the page host but --plugin-side, which
# script/page gives the host itself; answered by a copy of script/page
# alone, so without setting the machine up or building. With no argument
# it shows the usage as a usage error.
#   page_script_usage.sh SCRIPT_PAGE node PAGE_SIDE.js
set -euo pipefail
script=$(realpath "$1")
emulator=$2
host=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/script"
cp "$script" "$work/script/page"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

host_options=$("$emulator" "$host" --help </dev/null | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | grep -vx -- '--plugin-side\|--help')
[ -n "$host_options" ] || fail "the page host's --help lists no options"

# arguments | the status
runs=("--help|0" "-h|0" "page.js --tap --help|0" "|2")
for run in "${runs[@]}"; do
  IFS='|' read -r arguments expected <<<"$run"
  read -r -a words <<<"$arguments"
  status=0
  "$work/script/page" ${words[@]+"${words[@]}"} </dev/null >"$work/out" 2>"$work/err" || status=$?
  usage=$work/out
  [ "$expected" -eq 0 ] || usage=$work/err
  if [ "$status" -ne "$expected" ]; then
    cat "$work/out" "$work/err"
    fail "script/page $arguments: status $status, expected $expected"
    continue
  fi
  [ "$(head -n 2 "$usage")" = "usage: script/page [OPTIONS] PAGE.html [DRIVER.js ...]
       script/page [OPTIONS] PAGE.js [more.js ...]" ] || fail "script/page $arguments begins: $(head -n 2 "$usage")"
  ! grep -q "npmorvane-host \[OPTIONS\]" "$usage" || fail "script/page $arguments shows the page host's usage"
  grep -q "^Exit status: 0 passed" "$usage" || fail "script/page $arguments does not tell the exit statuses"
  for option in $host_options; do
    grep -q -- "^  $option[= ]" "$usage" || fail "script/page $arguments does not tell the page host's option $option"
  done
  ! grep -q -- "--plugin-side" "$usage" || fail "script/page $arguments offers --plugin-side, which it gives the host itself"
  [ "$expected" -ne 0 ] || [ ! -s "$work/err" ] || fail "script/page $arguments wrote to the standard error: $(cat "$work/err")"
  echo "script/page $arguments: status $status, its own usage"
done
[ "$failures" -eq 0 ]
