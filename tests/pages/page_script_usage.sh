#!/usr/bin/env bash
# script/page --help: script/page's own usage, with its forms (HTML pages,
# page scripts, folders) and every option of the page host but
# --plugin-side, which script/page gives the host itself. Usage errors (an
# unknown option, a bad value, a missing page, driver or --root folder) are
# refused with status 2 and the usage under script/page's name. All of it is
# answered by a copy of script/page and the page side in a tree whose
# set-up and build fail, so without setting the machine up or building. A
# command line that passes goes on to the set-up, whose failure is the run's.
#   page_script_usage.sh PROJECT node PAGE_SIDE.js
set -euo pipefail
project=$(realpath "$1")
emulator=$2
host=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/script" "$work/host"
cp "$project/script/page" "$project/script/wine-run" "$work/script/"
cp -r "$project/host/page-side" "$project/host/protocol" "$work/host/"
for step in bootstrap build; do
  printf '#!/bin/sh\necho "script/%s ran" >&2\nexit 1\n' "$step" >"$work/script/$step"
  chmod +x "$work/script/$step"
done
touch "$work/page.html" "$work/driver.js"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

host_options=$("$emulator" "$host" --help </dev/null | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | grep -vx -- '--plugin-side\|--help')
[ -n "$host_options" ] || fail "the page host's --help lists no options"

# arguments | the status | what the standard error begins with
runs=("--help|0|" "-h|0|" "page.js --tap --help|0|" "|2|script/page: no page file given"
  "--bogus page.html|2|script/page: unknown option --bogus"
  "--timeout=0 page.html|2|script/page: --timeout takes a whole number of seconds from 1 to 86400, not '0'"
  "missing.html|2|script/page: cannot read the page file missing.html"
  "page.html missing-driver.js|2|script/page: cannot read the page file missing-driver.js"
  "--root=no-such-folder page.html|2|script/page: --root names no folder"
  "--tap page.html driver.js --timeout|2|script/page: --timeout takes a value")
cd "$work"
for run in "${runs[@]}"; do
  IFS='|' read -r arguments expected refusal <<<"$run"
  read -r -a words <<<"$arguments"
  status=0
  script/page ${words[@]+"${words[@]}"} </dev/null >"$work/out" 2>"$work/err" || status=$?
  usage=$work/out
  [ "$expected" -eq 0 ] || usage=$work/err
  if [ "$status" -ne "$expected" ]; then
    cat "$work/out" "$work/err"
    fail "script/page $arguments: status $status, expected $expected"
    continue
  fi
  ! grep -q "^script/[a-z]* ran" "$work/err" || fail "script/page $arguments set the machine up or built"
  if [ -n "$refusal" ]; then
    head -n 1 "$work/err" | grep -qF -- "$refusal" || fail "script/page $arguments begins: $(head -n 1 "$work/err")"
    sed -n 2p "$work/err" | grep -q "^usage: script/page \[OPTIONS\] PAGE\.html" ||
      fail "script/page $arguments gives not its usage: $(sed -n 2p "$work/err")"
    echo "script/page $arguments: status $status, refused before any set-up"
    continue
  fi
  [ "$(head -n 3 "$usage")" = "usage: script/page [OPTIONS] PAGE.html [DRIVER.js ...] [PAGE.html [DRIVER.js ...] ...]
       script/page [OPTIONS] PAGE.js [more.js ...]
       script/page [OPTIONS] FOLDER ..." ] || fail "script/page $arguments begins: $(head -n 3 "$usage")"
  ! grep -q "npmorvane-host \[OPTIONS\]" "$usage" || fail "script/page $arguments shows the page host's usage"
  grep -q "^Exit status (of the worst page): 0 passed" "$usage" || fail "script/page $arguments does not tell the exit statuses"
  for option in $host_options; do
    grep -qE -- "^  $option([= ]|$)" "$usage" || fail "script/page $arguments does not tell the page host's option $option"
  done
  ! grep -q -- "--plugin-side" "$usage" || fail "script/page $arguments offers --plugin-side, which it gives the host itself"
  [ "$expected" -ne 0 ] || [ ! -s "$work/err" ] || fail "script/page $arguments wrote to the standard error: $(cat "$work/err")"
  echo "script/page $arguments: status $status, its own usage"
done
# A command line that passes its check: the set-up comes next, and a set-up
# that fails ends the run with its status before anything else.
status=0
script/page page.html driver.js </dev/null >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "^script/bootstrap ran" "$work/err" || grep -q "^script/build ran" "$work/err"; then
  cat "$work/out" "$work/err"
  fail "script/page page.html driver.js: status $status, expected the failed set-up's 1, and no build"
else
  echo "script/page page.html driver.js: checked, then set up, and the failed set-up's status"
fi
[ "$failures" -eq 0 ]
