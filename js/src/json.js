// The JSON layout of vqroots, read in JavaScript (the module leaves out the
// C++ JSON reader and its library): {"coefficients": [...], "degree": N}
// ("degree" optional), a plain array of numbers or [re, im] pairs, or an
// array of such objects for several polynomials.  Coefficients highest
// power first.

// The line and column (from 1) of a character offset in text.
function positionOf(text, offset) {
  const before = text.slice(0, offset).split('\n');
  return { line: before.length, column: before[before.length - 1].length + 1 };
}

// One polynomial's coefficients (numbers or pairs), or a message.
function coefficientsOf(list, where) {
  if (!Array.isArray(list)) return { error: `${where}: "coefficients" must be an array` };
  if (list.length === 0) return { error: `${where}: no coefficients` };
  for (let k = 0; k < list.length; k++) {
    const c = list[k];
    const ok = typeof c === 'number' ||
      (Array.isArray(c) && c.length === 2 && typeof c[0] === 'number' && typeof c[1] === 'number');
    if (!ok) return { error: `${where}: coefficient ${k} is not a number or a [re, im] pair` };
  }
  const lead = list[0];
  if (typeof lead === 'number' ? lead === 0 : lead[0] === 0 && lead[1] === 0)
    return { error: `${where}: the leading coefficient is zero (write the polynomial without it)` };
  return { coefficients: list };
}

// One polynomial from an object {"coefficients", "degree"}.
function fromObject(o, where) {
  if (o === null || typeof o !== 'object' || Array.isArray(o))
    return { error: `${where}: expected an object with "coefficients"` };
  const r = coefficientsOf(o.coefficients, where);
  if (r.error) return r;
  if (o.degree !== undefined && o.degree !== r.coefficients.length - 1)
    return { error: `${where}: "degree" is ${JSON.stringify(o.degree)} but there are ` +
      `${r.coefficients.length} coefficients` };
  return r;
}

// readJson: the polynomials of a JSON text, or {error, line, column} (a
// column in characters; JSON's own syntax errors at their place, the others
// at the start).
export function readJson(text) {
  let v;
  try {
    v = JSON.parse(text);
  } catch (e) {
    const m = /position (\d+)/.exec(e.message);
    const at = positionOf(text, m ? Number(m[1]) : 0);
    return { error: `not JSON: ${e.message}`, ...at };
  }
  const fail = (error) => ({ error, line: 1, column: 1 });
  let polys;
  if (Array.isArray(v) && v.length > 0 && v.every((o) => o !== null && typeof o === 'object' &&
      !Array.isArray(o))) {
    polys = v.map((o, k) => fromObject(o, `polynomial ${k + 1}`));
  } else if (Array.isArray(v)) {
    polys = [coefficientsOf(v, 'polynomial 1')];
  } else {
    polys = [fromObject(v, 'polynomial 1')];
  }
  const bad = polys.find((p) => p.error);
  return bad ? fail(bad.error) : { polys };
}
