#!/bin/sh
# Rebuilds the phone page's cryptography, resources/remote/vendor/noble.js,
# from the audited noble packages pinned in package-lock.json (npm ci checks
# every tarball against its integrity hash there). Not part of the build or
# the tests: the bundle is committed, and the program never fetches code.
# Run it only to update the packages; then note the new hashes in
# resources/remote/vendor/README.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../resources/remote/vendor/noble.js
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/package.json" "$here/package-lock.json" "$here/entry.js" "$work/"
cd "$work"
npm ci --no-audit --no-fund --ignore-scripts >/dev/null
curves=$(node -p 'require("./node_modules/@noble/curves/package.json").version')
hashes=$(node -p 'require("./node_modules/@noble/hashes/package.json").version')
banner="/*! @noble/curves $curves and @noble/hashes $hashes, (c) 2022 Paul Miller, MIT licence (LICENSE beside this file). Bundled unchanged by tools/page-crypto/build.sh. */"
./node_modules/.bin/esbuild entry.js --bundle --format=esm --target=es2020 \
    --legal-comments=none --banner:js="$banner" --outfile="$out" --log-level=warning
sha256sum "$out"
