// Put before emscripten's loader, which is written for CommonJS, to make it
// an ES module that runs in Node and in browsers: its Node branch reads
// __dirname.  The .wasm is inside the file (a data: URI), so no file is ever
// read and the folder named here is never used.
const __dirname = '';
