// How the page reads what is typed: the layouts of readPolynomials, and an
// automatic choice for people typing.

// The layout a typed text is read in when the page's choice is 'auto':
// JSON when it starts with [ or {; with a comma, a list when it is one line
// of three or more fields, else CSV; an expression when it names the
// variable z or x (outside hexadecimal numbers such as 0x1p3) or the unit
// i; else vqroots' automatic choice (banner or pairs).
export function guessLayout(text) {
  if (/^\s*[[{]/.test(text)) return 'json';
  const body = text.replace(/#.*$/gm, '');
  const lines = body.split('\n').filter((l) => l.trim() !== '');
  if (body.includes(',')) return lines.length === 1 && lines[0].split(',').length > 2 ? 'list' : 'auto';
  const withoutNumbers = body.replace(/0[xX][0-9a-fA-F.]+([pP][-+]?\d+)?/g, '0')
    .replace(/inf|nan/gi, '');
  return /[zxi]/i.test(withoutNumbers) ? 'expr' : 'auto';
}

// coefficientList: the coefficients of the one polynomial of a typed text.
//   text      what was typed
//   layout    'auto', 'list', or a layout of readPolynomials
//   read      readPolynomials
// A list "1, 0, -1" is read as CSV with one coefficient per row and an
// error's place is moved back into the line.  Throws readPolynomials's
// SyntaxError, or one for a text of several polynomials.
export function coefficientList(text, layout, read) {
  const form = layout === 'auto' ? guessLayout(text) : layout;
  let polys;
  if (form === 'list') {
    const fields = text.trim().split(',');
    try {
      polys = read(fields.map((f) => f.trim()).join('\n') + '\n', { layout: 'csv' });
    } catch (e) {
      // Field e.line of the list starts after the commas before it.
      const lead = text.length - text.trimStart().length;
      const before = fields.slice(0, e.line - 1).join(',').length + (e.line > 1 ? 1 : 0);
      const field = fields[e.line - 1] || '';
      const column = lead + before + (field.length - field.trimStart().length) + e.column;
      const moved = new SyntaxError(e.message.replace(/^input:\d+:\d+:/, `input:1:${column}:`));
      moved.line = 1;
      moved.column = column;
      throw moved;
    }
  } else {
    polys = read(text, { layout: form });
  }
  if (polys.length !== 1) {
    const e = new SyntaxError(`input:${polys[1].line}:1: this page solves one polynomial; ` +
      `the text holds ${polys.length}`);
    e.line = polys[1].line;
    e.column = 1;
    throw e;
  }
  return polys[0];
}
