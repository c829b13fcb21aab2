// The table of zeros: sortable by any column, and the same rows as CSV or
// JSON for copying.

// The columns: [key, heading, value of a row for sorting and showing].
const COLUMNS = [
  ['index', '#', (z) => z.index],
  ['re', 'real', (z) => z.re],
  ['im', 'imag', (z) => z.im],
  ['modulus', '|z|', (z) => Math.hypot(z.re, z.im)],
  ['radius', 'radius', (z) => z.radius],
  ['cluster', 'cluster', (z) => z.cluster],
  ['verified', 'verified', (z) => (z.cluster === 1 ? 'yes' : 'no')],
  ['real', 'realness', (z) => z.real],
  ['region', 'region', (z) => z.region],
];

// A number as the shortest text that reads back to the same double; the
// radius with three digits.
const show = (key, v) => {
  if (typeof v !== 'number') return v;
  if (key === 'radius' || key === 'modulus') return Number.isFinite(v) ? v.toPrecision(3) : String(v);
  return String(v);
};

export class ZeroTable {
  // table: a <table> element with a <thead> and a <tbody>.
  constructor(table) {
    this.table = table;
    this.rows = [];
    this.sort = { key: 'index', up: true };
    const tr = document.createElement('tr');
    for (const [key, heading] of COLUMNS) {
      const th = document.createElement('th');
      const button = document.createElement('button');
      button.textContent = heading;
      button.dataset.key = key;
      button.addEventListener('click', () => this.sortBy(key));
      th.append(button);
      th.setAttribute('aria-sort', 'none');
      tr.append(th);
    }
    table.tHead.append(tr);
  }

  // show: the rows ({index, re, im, radius, cluster, real, region}).
  show(rows) {
    this.rows = rows;
    this.render();
  }

  // sortBy: sorts by a column, the other way round when it is already so.
  sortBy(key) {
    this.sort = { key, up: this.sort.key === key ? !this.sort.up : true };
    this.render();
  }

  render() {
    const [, , value] = COLUMNS.find(([k]) => k === this.sort.key);
    const sign = this.sort.up ? 1 : -1;
    const rows = this.rows.slice().sort((a, b) => {
      const x = value(a), y = value(b);
      return sign * (x < y ? -1 : x > y ? 1 : 0) || a.index - b.index;
    });
    for (const th of this.table.tHead.rows[0].cells) {
      const key = th.firstChild.dataset.key;
      th.setAttribute('aria-sort', key !== this.sort.key ? 'none' : this.sort.up ? 'ascending' : 'descending');
    }
    const escape = (s) => String(s).replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' }[c]));
    this.table.tBodies[0].innerHTML = rows.map((z) => '<tr>' +
      COLUMNS.map(([key, , v]) => `<td class="${key}">${escape(show(key, v(z)))}</td>`).join('') +
      '</tr>').join('');
    this.sorted = rows;
  }

  // The rows in the shown order as CSV (full digits) and as JSON.
  csv() {
    const keys = ['index', 're', 'im', 'radius', 'cluster', 'verified', 'real', 'region'];
    const lines = [keys.join(',')];
    for (const z of this.sorted || []) {
      lines.push([z.index, z.re, z.im, z.radius, z.cluster, z.cluster === 1 ? 'yes' : 'no',
        z.real, z.region].join(','));
    }
    return lines.join('\n') + '\n';
  }

  json() {
    return JSON.stringify((this.sorted || []).map((z) => ({
      index: z.index, re: z.re, im: z.im, radius: Number.isFinite(z.radius) ? z.radius : null,
      cluster: z.cluster, verified: z.cluster === 1, real: z.real, region: z.region,
    })), null, 1) + '\n';
  }
}
