# Sourced by the tests of what a page reaches: starts a listener on
# 127.0.0.1 that notes each connection in $work/connections, and sets $port
# and $listener. Needs $node and $work.
"$node" -e '
  const net = require("net"), fs = require("fs");
  const server = net.createServer((socket) => { fs.appendFileSync(process.argv[2], "connection\n"); socket.destroy(); });
  server.listen(0, "127.0.0.1", () => fs.writeFileSync(process.argv[1], String(server.address().port)));
' "$work/port" "$work/connections" &
listener=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
touch "$work/connections"
