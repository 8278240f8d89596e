'use strict';
// The find box, the sorting headers and the address of the view. The table and the
// totals are in the page itself; this only shows, hides and orders its rows.
(() => {
  const table = document.getElementById('pieces');
  const body = table.tBodies[0];
  const rows = Array.from(body.rows);
  const headers = Array.from(table.tHead.rows[0].cells);
  const box = document.getElementById('find');
  const shown = document.getElementById('shown');

  // The folding of the find: each PC character's glyph and what it folds to, as
  // vitrine find folds (null: no field can hold it, so a find that has it finds none).
  const foldTable = JSON.parse(document.getElementById('fold-table').textContent);
  const storedFold = new Map();
  const typedFold = new Map();
  foldTable.forEach(([glyph, folded]) => {
    storedFold.set(glyph, folded === null ? glyph : folded);
    if (folded !== null) typedFold.set(glyph, folded);
  });
  const foldStored = (text) => Array.from(text, (c) => storedFold.get(c) ?? c).join('');
  const foldTyped = (text) => {
    let folded = '';
    for (const c of text) {
      const f = typedFold.get(c);
      if (f === undefined) return null;
      folded += f;
    }
    return folded;
  };

  // Amounts as integers of the smallest unit that any amount of the page has, so that
  // the totals are exact whatever the number of pieces; rounded once, to cents.
  const amountCells = (r) => [r.cells[6], r.cells[7]];
  let scale = 0;
  for (const r of rows) {
    for (const cell of amountCells(r)) {
      const v = cell.dataset.v;
      if (v !== undefined && v.includes('.')) scale = Math.max(scale, v.length - v.indexOf('.') - 1);
    }
  }
  const unit = 10n ** BigInt(scale);
  const exact = (v) => {
    if (v === undefined) return null;
    const negative = v.startsWith('-');
    const [whole, part = ''] = (negative ? v.slice(1) : v).split('.');
    const n = BigInt(whole) * unit + BigInt((part + '0'.repeat(scale)).slice(0, scale) || '0');
    return negative ? -n : n;
  };
  const money = (n) => {
    const negative = n < 0n;
    let m = negative ? -n : n;
    if (scale > 2) {
      const cut = 10n ** BigInt(scale - 2);
      m = (m + cut / 2n) / cut;
    } else {
      m *= 10n ** BigInt(2 - scale);
    }
    const cents = String(m % 100n).padStart(2, '0');
    const whole = String(m / 100n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    return (negative && m !== 0n ? '-$' : '$') + whole + '.' + cents;
  };

  const pieces = rows.map((r, order) => {
    const cells = Array.from(r.cells);
    return {
      row: r,
      order,
      number: Number(cells[0].textContent),
      text: cells.slice(1).map((c) => foldStored(c.textContent)),
      value: exact(r.cells[6].dataset.v),
      cost: exact(r.cells[7].dataset.v),
      purchased: r.cells[8].dataset.k === undefined ? null : Number(r.cells[8].dataset.k),
    };
  });

  const sortKeys = headers.map((th) => th.dataset.key);
  let sortColumn = -1;
  let descending = false;

  const compareBy = (column) => {
    const type = headers[column].dataset.type;
    const key = (p) => {
      if (type === 'number') return p.number;
      if (type === 'amount') return column === 6 ? p.value : p.cost;
      if (type === 'date') return p.purchased;
      const t = p.text[column - 1];
      return t === '' ? null : t;
    };
    return (a, b) => {
      const x = key(a);
      const y = key(b);
      // Blanks last, whichever the direction.
      if (x === null || y === null) return x === y ? a.order - b.order : x === null ? 1 : -1;
      const c = x < y ? -1 : x > y ? 1 : 0;
      return (descending ? -c : c) || a.order - b.order;
    };
  };

  const showCount = (list) => {
    let cost = 0n;
    let value = 0n;
    for (const p of list) {
      cost += p.cost ?? 0n;
      value += p.value ?? 0n;
    }
    const all = pieces.length;
    shown.textContent = `${list.length} of ${all} ${all === 1 ? 'piece' : 'pieces'} shown: ` +
      `cost ${money(cost)}, value ${money(value)}`;
  };

  const apply = () => {
    const folded = foldTyped(box.value);
    const picked = pieces.filter((p) => folded !== null && p.text.some((t) => t.includes(folded)));
    const chosen = new Set(picked);
    for (const p of pieces) p.row.hidden = !chosen.has(p);
    showCount(picked);
    const ordered = sortColumn < 0 ? pieces.slice() : pieces.slice().sort(compareBy(sortColumn));
    body.append(...ordered.map((p) => p.row));
    headers.forEach((th, i) => {
      if (i === sortColumn) th.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
      else th.removeAttribute('aria-sort');
    });
  };

  // The address holds the view: #pN for one piece, else the find text and the sort.
  const viewAddress = () => {
    const params = new URLSearchParams();
    if (box.value !== '') params.set('find', box.value);
    if (sortColumn >= 0) params.set('sort', sortKeys[sortColumn] + (descending ? '-desc' : '-asc'));
    const fragment = params.toString();
    history.replaceState(null, '', fragment === '' ? location.pathname + location.search : '#' + fragment);
  };

  const readAddress = () => {
    const fragment = decodeURIComponent(location.hash.slice(1));
    const piece = /^p[0-9]+$/.test(fragment) ? document.getElementById(fragment) : null;
    if (piece !== null) {
      box.value = '';
      apply();
      piece.scrollIntoView({block: 'center'});
      return;
    }
    const params = new URLSearchParams(location.hash.slice(1));
    box.value = params.get('find') ?? '';
    const [key, direction] = (params.get('sort') ?? '').split('-');
    sortColumn = sortKeys.indexOf(key);
    descending = direction === 'desc';
    apply();
  };

  headers.forEach((th, column) => {
    const label = th.textContent;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    const printed = document.createElement('span');
    printed.className = 'print-label';
    printed.setAttribute('aria-hidden', 'true');
    printed.textContent = label;
    th.replaceChildren(button, printed);
    button.addEventListener('click', () => {
      descending = sortColumn === column ? !descending : false;
      sortColumn = column;
      apply();
      viewAddress();
    });
  });
  box.addEventListener('input', () => {
    apply();
    viewAddress();
  });
  window.addEventListener('hashchange', readAddress);
  box.closest('.find').hidden = false;
  readAddress();
})();
