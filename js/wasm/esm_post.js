// Put after emscripten's loader: the module factory as the default export.
export default velquorinWasm;
