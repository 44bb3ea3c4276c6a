#!/usr/bin/env bash
# Builds the plug-in's Windows Installer package from install/npMorvane.wxs
# with wixl.
#   make-msi.sh [--version VERSION] PRODUCT_ENV OUT.msi PLUGIN.dll [COMPONENT.dll]
# PRODUCT_ENV is the build's install/product.env. --version overrides its
# version, for the installer tests' upgrade package only. COMPONENT.dll goes
# into the package as kelvoraDll.dll beside the plug-in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=
if [ "${1:-}" = "--version" ]; then
  version=$2
  shift 2
fi
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: make-msi.sh [--version VERSION] PRODUCT_ENV OUT.msi PLUGIN.dll [COMPONENT.dll]" >&2
  exit 2
fi
. "$1"
out=$(realpath -m "$2")
version=${version:-$PRODUCT_VERSION}

# wixl takes the files' sources relative to the folder it runs in.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$3" "$stage/npMorvane.dll"
defines=(-D "Version=$version" -D "Manufacturer=$PRODUCT_MANUFACTURER"
         -D "Description=$PRODUCT_DESCRIPTION" -D "MimeType=$PRODUCT_MIME_TYPE"
         -D "PluginKey=Software\MozillaPlugins\@kelvora/npMorvane,version=$version")
if [ $# -eq 4 ]; then
  cp "$4" "$stage/kelvoraDll.dll"
  defines+=(-D WithComponentLibrary=yes)
fi
(cd "$stage" && wixl --arch x86 "${defines[@]}" -o "$out" "$here/npMorvane.wxs")
