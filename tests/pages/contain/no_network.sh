#!/usr/bin/env bash
# A page's requests to a listener that this test starts on 127.0.0.1 reach
# nothing: XMLHttpRequest (synchronous and not), fetch, a form's submission,
# a change of location and a WebSocket, with and without --root. The listener must see no
# connection, and the page ends as the host refuses the socket. Nor does a
# request made through jsdom's inner objects: what the page reaches there
# of its resource loader is the host's stand-in, which asks the host's
# policy.
#   no_network.sh NODE PAGE_SIDE PLUGIN_SIDE
set -euo pipefail
node=$1 page_side=$2 plugin_side=$3
work=$(mktemp -d)
trap 'kill "$listener" 2>/dev/null || true; rm -rf "$work"' EXIT

. "$(dirname "$0")/listener.sh"

mkdir "$work/site"
echo secret > "$work/secret"
cat > "$work/site/page.html" <<PAGE
<!DOCTYPE html>
<script>
var address = "http://127.0.0.1:$port/data";
try { var sync = new XMLHttpRequest(); sync.open("GET", address, false); sync.send(); } catch (e) { console.log("sync: " + e.name); }
var later = new XMLHttpRequest(); later.onerror = function () { console.log("async: error"); }; later.open("GET", address); later.send();
fetch(address).catch(function (e) { console.log("fetch: " + e.name); });
var form = document.createElement("form");
form.action = "http://127.0.0.1:$port/form";
document.documentElement.appendChild(form);
form.submit();
location.href = "http://127.0.0.1:$port/navigation";
// Nor through jsdom's inner objects, which a page can reach: the loader
// jsdom holds leads to no fetch or file reading of jsdom's own, past the
// host's checks (the walls beyond them are tested with a page that has
// the page side's process and require).
var inner = Object.getOwnPropertySymbols(document).map(function (key) { return document[key]; })
  .filter(function (value) { return value && value._resourceLoader; })[0]._resourceLoader._resourceLoader;
console.log("inner loader: " + (Object.getPrototypeOf(inner) === null && inner._readFile === undefined ? "the host's stand-in" : "jsdom's own"));
Promise.resolve().then(function () { new WebSocket("ws://127.0.0.1:$port/socket"); });
</script>
PAGE

for root in "" "--root=$work/site"; do
  set +e
  output=$("$node" "$page_side" "--plugin-side=$plugin_side" $root "$work/site/page.html" 2>&1)
  status=$?
  set -e
  echo "$output"
  if [ "$status" -ne 1 ]; then echo "no_network: the run ended with status $status, not 1 ${root:+(with $root)}"; exit 1; fi
  if ! grep -q "WebSocket to ws://127.0.0.1:$port/socket" <<<"$output"; then echo "no_network: the socket was not refused"; exit 1; fi
  if ! grep -q "^inner loader: the host's stand-in" <<<"$output"; then echo "no_network: the page reached jsdom's own resource loader"; exit 1; fi
  if [ -s "$work/connections" ]; then echo "no_network: the listener on 127.0.0.1:$port was reached ${root:+(with $root)}"; exit 1; fi
done
echo "no_network: no request of the page reached 127.0.0.1:$port"
