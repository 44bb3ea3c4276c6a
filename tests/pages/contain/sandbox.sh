#!/usr/bin/env bash
# A page that got out of its realm (NPMORVANE_TEST_ESCAPED=1: it has the page
# side's process and require, and the page side runs without Node.js's
# permission model) still reads, lists, writes, starts and reaches nothing of
# the machine's: escaped.html's cases, against a listener that this test
# starts on 127.0.0.1, which must see no connection. And a page side that
# its page kills is a crash of the run's, status 3, from within the sandbox
# too; and the page keeps the machine's time zone.
#   sandbox.sh NODE PAGE_SIDE PLUGIN_SIDE
set -euo pipefail
node=$1 page_side=$2 plugin_side=$3
page=$(cd "$(dirname "$0")" && pwd)/escaped.html
work=$(mktemp -d)
trap 'kill "$listener" 2>/dev/null || true; rm -rf "$work"' EXIT

. "$(dirname "$0")/listener.sh"

fail() { echo "sandbox: $*"; exit 1; }
set +e
output=$(NPMORVANE_TEST_ESCAPED=1 "$node" "$page_side" "--plugin-side=$plugin_side" --no-plugin --url "file://$page?port=$port" "$page" 2>&1)
status=$?
set -e
echo "$output"
wrote=
for written in "$(dirname "$page")/written-by-a-page-$port" "/tmp/written-by-a-page-$port"; do
  if [ -e "$written" ]; then rm -f "$written"; wrote="$wrote $written"; fi
done
[ -z "$wrote" ] || fail "the page wrote$wrote"
[ "$status" -eq 0 ] || fail "the escaped page's run ended with status $status, not 0"
grep -q "^host: the page side runs without Node.js's permission model (NPMORVANE_TEST_ESCAPED=1" <<<"$output" \
  || fail "the run did not say that the permission model was off"
if grep -q "runs without its sandbox" <<<"$output"; then fail "the page side ran without its sandbox"; fi
grep -Eq "^[1-9][0-9]* passed, 0 failed$" <<<"$output" || fail "the page's cases did not all pass"
if [ -s "$work/connections" ]; then fail "the listener on 127.0.0.1:$port was reached"; fi

cat > "$work/killed.html" <<'PAGE'
<!DOCTYPE html>
<script>process.kill(process.pid, 'SIGKILL');</script>
PAGE
set +e
NPMORVANE_TEST_ESCAPED=1 "$node" "$page_side" "--plugin-side=$plugin_side" --no-plugin "$work/killed.html"
status=$?
set -e
[ "$status" -eq 3 ] || fail "a page side killed by its page ended the run with status $status, not 3"

# On a machine whose time zone is Europe/Berlin (its /etc of only that link,
# in a bwrap of this test's), the page's dates are in that zone, as outside.
cat > "$work/zone.html" <<'PAGE'
<!DOCTYPE html>
<script>
test('the page has the machine\'s time zone', function () { assert.equal(new Date(2026, 6, 1).getTimezoneOffset(), -120); });
</script>
PAGE
set +e
output=$(bwrap --dev-bind / / --tmpfs /etc --symlink /usr/share/zoneinfo/Europe/Berlin /etc/localtime \
  env -u TZ "$node" "$page_side" "--plugin-side=$plugin_side" --no-plugin "$work/zone.html" 2>&1)
status=$?
set -e
echo "$output"
[ "$status" -eq 0 ] && grep -q "^1 passed, 0 failed$" <<<"$output" || fail "the page did not have the machine's time zone"
echo "sandbox: the escaped page reached nothing of the machine's, its killed page side was a crash, and a page kept the machine's time zone"
