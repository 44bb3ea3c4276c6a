#!/usr/bin/env bash
# Signing as script/package signs: with a throw-away code-signing
# certificate, the DLL and an MSI made from it are signed and pass
# osslsigncode verify; a copy changed after signing fails it.
#   signing.sh PRODUCT_ENV DLL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
install=$here/../../install
product=$(realpath "$1")
dll=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=npMorvane test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout key.pem -out cert.pem 2>/dev/null
cp "$dll" npMorvane.dll
"$install/make-msi.sh" "$product" npMorvane.msi npMorvane.dll
"$install/sign.sh" cert.pem key.pem "" npMorvane.dll npMorvane.msi

verify() {
  osslsigncode verify -in "$1" -CAfile cert.pem >"$1.verify" 2>&1
}
failures=0
for file in npMorvane.dll npMorvane.msi; do
  if verify "$file"; then
    echo "$file: signature verified"
  else
    cat "$file.verify"
    echo "FAIL: $file does not verify after signing"
    failures=$((failures + 1))
  fi
done

# Changed after signing: one byte of the DLL's code, and a value in the
# MSI's Property table.
cp npMorvane.dll changed.dll
printf 'X' | dd of=changed.dll bs=1 seek=$((0x600)) conv=notrunc 2>/dev/null
cp npMorvane.msi changed.msi
msibuild changed.msi -q "UPDATE Property SET Value='Someone else' WHERE Property='Manufacturer'"
for file in changed.dll changed.msi; do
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
[ "$failures" -eq 0 ]
