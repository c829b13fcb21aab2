#!/usr/bin/env bash
# The JavaScript package and the page: the WebAssembly module built with
# Debian's emscripten (the wasm preset), its fingerprint of the front end's
# corpus compared with the native builds, the size of the .wasm, the Node
# tests, the TypeScript declarations compiled against their uses, and the
# page driven in headless Chromium through puppeteer-core
# (from the committed package-lock.json; it downloads no browser and runs no
# install script).  The page's screenshot is left in build-wasm/page.png.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ libgtest-dev
need_packages --no-install-recommends emscripten node-acorn chromium node-typescript
# Node 20 and npm come with the machine; Debian's npm only where none is.
command -v npm >/dev/null || need_packages --no-install-recommends npm
export NODE_PATH=/usr/share/nodejs

cmake --preset wasm >/dev/null
cmake --build --preset wasm --parallel "$VELQUORIN_JOBS" >/dev/null

# The same bits as the native builds, the one without the FMA clones among
# them (as 60-zeros-bits.sh makes it; brought up to date here, a no-op
# after that check).
cmake -S . -B build-zeros-noclones -DVELQUORIN_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-DVQ_NO_CLONES >/dev/null
cmake --build build-zeros-noclones --parallel "$VELQUORIN_JOBS" --target zeros_digest >/dev/null
want=$(./build-zeros-noclones/tests/zeros_digest)
default=$(./build/tests/zeros_digest)
got=$(node build-wasm/js/wasm/zeros_digest.cjs)
echo "native, no clones: $want"
echo "native, default:   $default"
echo "WebAssembly:       $got"
if [ "$got" != "$want" ] || [ "$default" != "$want" ]; then
  echo "the WebAssembly build differs from the native builds" >&2
  exit 1
fi

# The .wasm inside the module, gzipped, against its budget of 300 KB.
node --input-type=module -e '
  import { readFileSync } from "node:fs";
  import { gzipSync } from "node:zlib";
  const js = readFileSync("js/dist/velquorin_wasm.js", "latin1");
  const wasm = Buffer.from(/data:application\/octet-stream;base64,([A-Za-z0-9+\/=]+)/.exec(js)[1], "base64");
  const kb = (n) => (n / 1024).toFixed(1) + " KB";
  console.log(`.wasm ${kb(wasm.length)}, gzipped ${kb(gzipSync(wasm, { level: 9 }).length)}; ` +
    `the module file gzipped ${kb(gzipSync(Buffer.from(js, "latin1"), { level: 9 }).length)}`);
  if (gzipSync(wasm, { level: 9 }).length > 300 * 1024) { console.error("the .wasm is over 300 KB gzipped"); process.exit(1); }
'

cd js
npm ci --ignore-scripts --no-audit --no-fund >/dev/null
node --test test/*.test.js
tsc -p test/types/tsconfig.json  # the declarations take the documented uses
VQ_SCREENSHOT=$PWD/../build-wasm/page.png node --test test/browser/page.test.js
# The package as users get it: packed, installed from the tarball into an
# empty project, imported by its name.
rm -rf ../build-wasm/consumer && mkdir -p ../build-wasm/consumer
npm pack --pack-destination ../build-wasm/consumer 2>&1 | grep -E 'package size|unpacked size|total files'
cd ../build-wasm/consumer
echo '{"name": "consumer", "private": true, "type": "module"}' > package.json
npm install --offline --no-audit --no-fund ./velquorin-*.tgz >/dev/null
node -e 'import("velquorin").then(({ roots }) => { const z = roots([1, -3, 2]).sort(); if (z[0] !== 1 || z[1] !== 2) process.exit(1); console.log("installed package:", z); })'
