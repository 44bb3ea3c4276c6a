#!/usr/bin/env bash
# What a run of script/page costs as a user pays it, set-up, build check and
# teardown included, beside `node -e 0` as the machine's yardstick:
#   page_run one_page_wall_ms A one_page_cpu_ms B twenty_pages_wall_ms C node_wall_ms D
# A and B are the medians of five runs of a one-embedding page with a driver
# (B the processor time of script/page and the processes it waits for), C of
# three runs of twenty copies of it in one run, D of five `node -e 0`; after
# one run that warms the caches.
#   bench/page/page-run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
page=("$root/bench/page/driven.html" "$root/bench/page/driven-driver.js")
twenty=()
for _ in $(seq 20); do twenty+=("${page[@]}"); done

# timed COMMAND...: "WALL_MS CPU_MS" of the command.
timed() {
  local TIMEFORMAT='%3R %3U %3S' times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1) || { echo "bench: $* failed" >&2; return 1; }
  read -r real user sys <<<"$times"
  awk -v r="$real" -v u="$user" -v s="$sys" 'BEGIN { printf "%d %d\n", r * 1000, (u + s) * 1000 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

timed "$root/script/page" "${page[@]}" >/dev/null
ones=() cpus=() nodes=() twenties=()
for _ in 1 2 3 4 5; do
  read -r wall cpu < <(timed "$root/script/page" "${page[@]}")
  ones+=("$wall") cpus+=("$cpu")
  read -r wall _ < <(timed node -e 0)
  nodes+=("$wall")
done
for _ in 1 2 3; do
  read -r wall _ < <(timed "$root/script/page" "${twenty[@]}")
  twenties+=("$wall")
done
echo "page_run one_page_wall_ms $(printf '%s\n' "${ones[@]}" | median) one_page_cpu_ms $(printf '%s\n' "${cpus[@]}" | median)" \
  "twenty_pages_wall_ms $(printf '%s\n' "${twenties[@]}" | median) node_wall_ms $(printf '%s\n' "${nodes[@]}" | median)"
