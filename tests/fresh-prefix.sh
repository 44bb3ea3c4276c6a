# Sourced by the tests that need a Wine prefix of their own (registration,
# installer): makes a fresh one in a temporary folder, prepared as
# script/bootstrap prepares the project's prefix, and removes it, with
# everything else in $work, when the test ends.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
. "$(dirname "${BASH_SOURCE[0]}")/../script/wine-env"
# Wine's background processes keep the descriptors they are started with,
# so every Wine command writes to a file of ours, never to ctest's pipes.
log=$work/log
finish() {
  wineserver -w </dev/null >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT

# Runs a command with its output through a file, printed afterwards.
wine_run() {
  : >"$log"
  local status=0
  "$@" </dev/null >"$log" 2>&1 || status=$?
  tr -d '\r' <"$log"
  return $status
}

wine_prefix_make_headless
wine_prefix_remove_debugger
