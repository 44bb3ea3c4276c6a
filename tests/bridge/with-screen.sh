#!/usr/bin/env bash
# Runs a command where windows are drawn: on a screen of its own (Xvfb, a
# free display) and in a Wine run of its own whose prefix takes Wine's X11
# driver in place of the null one that the other runs use.
#   tests/bridge/with-screen.sh COMMAND [ARGUMENTS ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export NPMORVANE_ROOT=$root
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c \
  '. "$NPMORVANE_ROOT/script/wine-env" && WINE_RUN_GRAPHICS=x11 wine_isolated "$@"' with-screen "$@"
