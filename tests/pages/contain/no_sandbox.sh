#!/usr/bin/env bash
# Where bwrap cannot give the page side its sandbox (it is not installed, or
# the machine lets it make no namespace), the pages run within the walls
# left, the permission model among them, and the run names the missing
# sandbox once, not once a page.
#   no_sandbox.sh NODE PAGE_SIDE PAGES
set -euo pipefail
node=$(command -v "$1") page_side=$2 pages=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A machine without bwrap: a PATH of only the programs a run starts.
mkdir "$work/without"
for program in unshare true mkfifo; do ln -s "$(type -P "$program")" "$work/without/$program"; done
# One whose kernel refuses bwrap its namespaces.
mkdir "$work/refusing"
cat > "$work/refusing/bwrap" <<'STANDIN'
#!/bin/sh
echo "bwrap: No permissions to create a new namespace." >&2
exit 1
STANDIN
chmod +x "$work/refusing/bwrap"

cases=(
  "$work/without" "bwrap is not installed; script/bootstrap installs it"
  "$work/refusing:$PATH" "bwrap cannot make one on this machine: No permissions to create a new namespace"
)
page=("$pages/install.html" "$pages/install-driver.js")
for ((at = 0; at < ${#cases[@]}; at += 2)); do
  path=${cases[at]} why=${cases[at + 1]}
  set +e
  output=$(PATH=$path "$node" "$page_side" --plugin-side=none --no-plugin --jobs=2 "${page[@]}" "${page[@]}" 2>&1)
  status=$?
  set -e
  echo "$output"
  fail() { echo "no_sandbox: $* (where $why)"; exit 1; }
  [ "$status" -eq 0 ] || fail "the run ended with status $status, not 0"
  grep -q "^host: 2 pages: 2 passed, 0 did not$" <<<"$output" || fail "the pages did not both pass"
  notes=$(grep -c "^host: the page side runs without its sandbox ($why); " <<<"$output" || true)
  [ "$notes" -eq 1 ] || fail "the run named the missing sandbox $notes times, not once"
  if grep -q "without Node.js's permission model" <<<"$output"; then fail "the pages ran without the permission model too"; fi
done
echo "no_sandbox: the pages ran, and the run named the missing sandbox once"
