#!/usr/bin/env bash
# Signing as script/package signs: with a throw-away code-signing
# certificate, the DLL, the bridge and an MSI made from them are signed and
# pass osslsigncode verify; a copy changed after signing fails it. A timestamp
# comes from an RFC 3161 server, run here on the loopback address. Signing
# that cannot be done leaves the file as it was and ends with a line saying
# why.
#   signing.sh PRODUCT_ENV DLL BRIDGE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
install=$here/../../install
product=$(realpath "$1")
dll=$(realpath "$2")
bridge=$(realpath "$3")

work=$(mktemp -d)
server=
finish() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
cd "$work"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=npMorvane test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout key.pem -out cert.pem 2>/dev/null
cp "$dll" npMorvane.dll
cp "$bridge" npmorvane-bridge.exe
"$install/sign.sh" --cert cert.pem --key key.pem npmorvane-bridge.exe
"$install/make-msi.sh" --bridge npmorvane-bridge.exe "$product" npMorvane.msi npMorvane.dll
"$install/sign.sh" --cert cert.pem --key key.pem npMorvane.dll npMorvane.msi

verify() {
  osslsigncode verify -in "$1" -CAfile cert.pem >"$1.verify" 2>&1
}
failures=0
for file in npMorvane.dll npmorvane-bridge.exe npMorvane.msi; do
  if verify "$file"; then
    echo "$file: signature verified"
  else
    cat "$file.verify"
    echo "FAIL: $file does not verify after signing"
    failures=$((failures + 1))
  fi
done

# Changed after signing: one byte of the DLL's and the bridge's code, and a
# value in the MSI's Property table.
cp npMorvane.dll changed.dll
printf 'X' | dd of=changed.dll bs=1 seek=$((0x600)) conv=notrunc 2>/dev/null
cp npmorvane-bridge.exe changed.exe
printf 'X' | dd of=changed.exe bs=1 seek=$((0x800)) conv=notrunc 2>/dev/null
cp npMorvane.msi changed.msi
msibuild changed.msi -q "UPDATE Property SET Value='Someone else' WHERE Property='Manufacturer'"
for file in changed.dll changed.exe changed.msi; do
  if verify "$file"; then
    echo "FAIL: $file verifies although it was changed after signing"
    failures=$((failures + 1))
  elif grep -q MISMATCH "$file.verify"; then
    echo "$file: changed after signing, refused: $(grep MISMATCH "$file.verify" | tr -s ' ')"
  else
    cat "$file.verify"
    echo "FAIL: $file is refused, but not for a digest that differs"
    failures=$((failures + 1))
  fi
done
# Signing that cannot be done: the file stays as it was, the status is 1 and
# the last line says why.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=someone else" -keyout other.pem -out other-cert.pem 2>/dev/null
printf 'the pass phrase\n' >pass
printf 'not the pass phrase\n' >wrong-pass
openssl pkey -in key.pem -aes256 -passout file:pass -out locked.pem
openssl pkcs12 -export -in cert.pem -inkey key.pem -passout file:pass -out signer.pfx
cp "$dll" unsigned.dll
# the last line | the options
cannot=(
  "signing unsigned.dll failed: the key does not belong to the certificate|--cert cert.pem --key other.pem"
  "signing unsigned.dll failed: locked.pem is protected by a pass phrase, and none was given|--cert cert.pem --key locked.pem"
  "signing unsigned.dll failed: the pass phrase in wrong-pass does not open locked.pem|--cert cert.pem --key locked.pem --pass-file wrong-pass"
  "signing unsigned.dll failed: the pass phrase in wrong-pass does not open signer.pfx|--pkcs12 signer.pfx --pass-file wrong-pass"
  "signing unsigned.dll failed: no timestamp from http://127.0.0.1:9/: the server could not be reached or did not give one|--cert cert.pem --key key.pem --timestamp http://127.0.0.1:9/"
)
for case in "${cannot[@]}"; do
  IFS='|' read -r expected options <<<"$case"
  read -r -a words <<<"$options"
  status=0
  "$install/sign.sh" "${words[@]}" unsigned.dll </dev/null >sign.out 2>&1 || status=$?
  last=$(tail -n 1 sign.out)
  if [ "$status" -ne 1 ] || [ "$last" != "$expected" ]; then
    cat sign.out
    echo "FAIL: sign.sh $options: status $status and '$last', expected 1 and '$expected'"
    failures=$((failures + 1))
  elif ! cmp -s "$dll" unsigned.dll || [ -e unsigned.dll.signed ]; then
    echo "FAIL: sign.sh $options changed unsigned.dll or left its output"
    failures=$((failures + 1))
  else
    echo "cannot sign with $options: $last"
  fi
done
# The pass phrase opens the key and the .pfx file.
cp "$dll" locked.dll
cp "$dll" pfx.dll
"$install/sign.sh" --cert cert.pem --key locked.pem --pass-file pass locked.dll </dev/null >/dev/null
"$install/sign.sh" --pkcs12 signer.pfx --pass-file pass pfx.dll </dev/null >/dev/null
for file in locked.dll pfx.dll; do
  if verify "$file"; then
    echo "$file: signed with the pass phrase, verified"
  else
    cat "$file.verify"
    echo "FAIL: $file does not verify after signing"
    failures=$((failures + 1))
  fi
done
# An RFC 3161 timestamp server: each request is answered by openssl ts
# with a throw-away timestamping certificate. It ends by itself when no
# request came for a minute.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=npMorvane test timestamps" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
  -keyout tsa.key -out tsa.pem 2>/dev/null
echo 01 >tsa.serial
cat >tsa.cnf <<EOF
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = $work/tsa.serial
signer_cert = $work/tsa.pem
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha1
ess_cert_id_alg = sha256
EOF
cat >tsa.py <<'EOF'
import http.server, os, subprocess, sys, tempfile

class Answer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "query"), "wb") as file:
                file.write(query)
            made = subprocess.run(["openssl", "ts", "-reply", "-config", sys.argv[1], "-queryfile",
                                   os.path.join(folder, "query"), "-out", os.path.join(folder, "reply")],
                                  capture_output=True)
            if made.returncode != 0:
                self.send_error(400, "not an RFC 3161 timestamp request")
                return
            with open(os.path.join(folder, "reply"), "rb") as file:
                reply = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *arguments):
        pass

class Server(http.server.HTTPServer):
    timeout = 60
    idle = False

    def handle_timeout(self):
        self.idle = True

server = Server(("127.0.0.1", 0), Answer)
with open(sys.argv[2], "w") as file:
    file.write(str(server.server_address[1]))
while not server.idle:
    server.handle_request()
EOF
/usr/bin/python3 tsa.py tsa.cnf tsa.port </dev/null >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s tsa.port ] && break; sleep 0.1; done
cp "$dll" timestamped.dll
if ! "$install/sign.sh" --cert cert.pem --key key.pem --timestamp "http://127.0.0.1:$(cat tsa.port)/" timestamped.dll </dev/null >sign.out 2>&1; then
  cat sign.out
  echo "FAIL: signing with a timestamp from the RFC 3161 server failed"
  failures=$((failures + 1))
elif ! osslsigncode verify -in timestamped.dll -CAfile cert.pem -TSA-CAfile tsa.pem >timestamped.verify 2>&1 ||
     ! grep -q "Timestamp Server Signature verification: ok" timestamped.verify; then
  cat timestamped.verify
  echo "FAIL: timestamped.dll does not verify with its RFC 3161 timestamp"
  failures=$((failures + 1))
else
  echo "timestamped.dll: signed with an RFC 3161 timestamp, verified: $(grep "Timestamp time" timestamped.verify | tr -s ' \t' ' ')"
fi
[ "$failures" -eq 0 ]
