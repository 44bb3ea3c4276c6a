#!/usr/bin/env bash
# Runs a command in a Wine run of its own, whose registry no other test's
# bridge reads: the command may lower the bridge's limits there.
#   tests/bridge/own-wine-run.sh COMMAND [ARGUMENTS ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/script/wine-env"
wine_isolated "$@"
