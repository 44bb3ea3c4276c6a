# Sourced by the tests that need a Wine prefix of their own (registration,
# installer): makes a fresh headless one in a temporary folder, and removes
# it, with everything else in $work, when the test ends.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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

# wineboot's status tells little (it may complain about what it could not
# install); the registry write below fails if the prefix is not usable.
wineboot -i </dev/null >/dev/null 2>&1 || true
# Without a display, windows need the null driver; the processes that the
# prefix's first start left running took the default one, so they must end
# before the next start reads the setting.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -w </dev/null >/dev/null 2>&1
