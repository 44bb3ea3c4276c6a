#!/usr/bin/env bash
# Signs files in place with Authenticode, using osslsigncode: PE files (the
# plug-in DLL) and Windows Installer packages alike.
#   sign.sh CERT.pem KEY.pem TIMESTAMP_URL FILE...
# An empty TIMESTAMP_URL signs without a timestamp; the signature then holds
# only while the certificate is valid.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: sign.sh CERT.pem KEY.pem TIMESTAMP_URL FILE..." >&2
  exit 2
fi
cert=$1
key=$2
timestamp=$3
shift 3
options=(-certs "$cert" -key "$key" -n npMorvane -h sha256)
[ -z "$timestamp" ] || options+=(-t "$timestamp")
for file in "$@"; do
  osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null
  mv "$file.signed" "$file"
  echo "signed $(basename "$file")"
done
