#!/usr/bin/env bash
# A page's requests to a listener that this test starts on 127.0.0.1 reach
# nothing: XMLHttpRequest (synchronous and not), fetch, a form's submission,
# a change of location and a WebSocket, with and without --root. The listener must see no
# connection, and the page ends as the host refuses the socket. Nor does a
# request made through jsdom's inner objects, past the host's own checks:
# the page side's network namespace and permissions stop it.
#   no_network.sh NODE PAGE_SIDE PLUGIN_SIDE
set -euo pipefail
node=$1 page_side=$2 plugin_side=$3
work=$(mktemp -d)
trap 'kill "$listener" 2>/dev/null || true; rm -rf "$work"' EXIT

"$node" -e '
  const net = require("net"), fs = require("fs");
  const server = net.createServer((socket) => { fs.appendFileSync(process.argv[2], "connection\n"); socket.destroy(); });
  server.listen(0, "127.0.0.1", () => fs.writeFileSync(process.argv[1], String(server.address().port)));
' "$work/port" "$work/connections" &
listener=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
touch "$work/connections"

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
// Past the host's own checks, through jsdom's inner objects, which a page
// can reach: its resource loader's own fetch and file reading, which the
// machine's walls must stop.
var inner = Object.getOwnPropertySymbols(document).map(function (key) { return document[key]; })
  .filter(function (value) { return value && value._resourceLoader; })[0]._resourceLoader._resourceLoader;
var base = Object.getPrototypeOf(Object.getPrototypeOf(inner));
var tried = [
  base.fetch.call(inner, "http://127.0.0.1:$port/inner").then(function () { console.log("inner fetch: answered"); },
    function (e) { console.log("inner fetch: " + (e.code || e.message)); }),
  base._readFile.call(inner, "$work/secret").then(function () { console.log("inner read: answered"); },
    function (e) { console.log("inner read: " + e.code); }),
];
Promise.all(tried).then(function () { new WebSocket("ws://127.0.0.1:$port/socket"); });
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
  if ! grep -q "^inner read: ERR_ACCESS_DENIED" <<<"$output"; then echo "no_network: the page side read a file outside the page's folder"; exit 1; fi
  if [ -s "$work/connections" ]; then echo "no_network: the listener on 127.0.0.1:$port was reached ${root:+(with $root)}"; exit 1; fi
done
echo "no_network: no request of the page reached 127.0.0.1:$port"
