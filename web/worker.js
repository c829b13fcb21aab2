// The page's worker: reads the text and finds the zeros off the page's
// thread, so that the page answers while a polynomial of high degree is
// solved.  Messages in: {id, text, layout, region}; out, in this order:
// {id, stage: 'reading'}, {id, stage: 'solving', degree}, then
// {id, done: {coefficients, all, inRegion, ms}} or {id, error: {message,
// line, column}}.
import { coefficientList } from './input.js';

// The package is loaded by a dynamic import, so that this handler is in
// place at once: its module waits for the WebAssembly module at its top
// level, and a message that came meanwhile would find no handler.
const velquorin = import('../js/src/index.js');

self.onmessage = async (event) => {
  const { id, text, layout, region } = event.data;
  const post = (m) => self.postMessage({ id, ...m });
  try {
    post({ stage: 'reading' });
    const { findZeros, readPolynomials } = await velquorin;
    const read = coefficientList(text, layout, readPolynomials);
    const coefficients = read.coefficients;
    post({ stage: 'solving', degree: coefficients.length - 1 });
    const start = performance.now();
    const all = findZeros(coefficients);
    const inRegion = region ? findZeros(coefficients, { region }) : null;
    post({ done: { coefficients, all, inRegion, ms: performance.now() - start } });
  } catch (e) {
    post({ error: { message: e.message, line: e.line || 0, column: e.column || 0 } });
  }
};
