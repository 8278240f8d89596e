// The web page of export --format html in a real browser, as a person meets it:
// Chromium's headless shell driven by playwright-core, with axe-core for accessibility;
// and the page opened from the QR code of a label that vitrine labels --link prints.
// Arguments: the vitrine program, the folder that holds node_modules.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';

const [vitrine, modules] = process.argv.slice(2);
const SKIP = 77;
const require = createRequire(path.join(path.resolve(modules), 'node_modules', 'x.js'));
const browserPath = process.env.VITRINE_CHROMIUM || '/usr/lib/chromium/chromium-headless-shell';
let playwright;
let axePath;
try {
  playwright = require('playwright-core');
  axePath = require.resolve('axe-core/axe.min.js');
} catch {
  console.log('SKIP: playwright-core and axe-core are not installed (make test-deps installs them)');
  process.exit(SKIP);
}
if (!fs.existsSync(browserPath)) {
  console.log(`SKIP: no browser at ${browserPath} (make test-deps installs chromium-headless-shell)`);
  process.exit(SKIP);
}

let failures = 0;
const check = (ok, what, detail = '') => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${ok || detail === '' ? '' : ` (${detail})`}`);
  if (!ok) failures += 1;
};
const same = (actual, expected, what) =>
  check(JSON.stringify(actual) === JSON.stringify(expected), what,
        `got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);

// The collection: a name and a description that are markup, PC letters, "(" and "£",
// blank amounts and purchases, and enough pieces to print on several pages.
const makers = ['DINKY', 'CORGI', 'MATCHBOX', 'SOLIDO'];
const pieces = [
  ['<IMG SRC=X ONERROR=X()>', '<SCRIPT>X()</SCRIPT>', 'CORGI', 'AUTO', '1/43', '12.50', '10', '03/85'],
  ['CAFÉ £ (1)', 'ÑANDU', 'SOLIDO', 'TRUCK', '1/24', '', '7', '11/03'],
];
for (let i = 3; i <= 150; i += 1) {
  const value = i % 11 === 0 ? '' : ((i * 137) % 5000 / 100 + 1).toFixed(2);
  const cost = ((i * 53) % 3000 / 100).toFixed(2);
  const purchased = i % 13 === 0 ? '' : `${String(i % 12 + 1).padStart(2, '0')}/${String((i * 7) % 100).padStart(2, '0')}`;
  pieces.push([`PIECE ${String(i).padStart(3, '0')}`, i % 10 === 0 ? 'BOXED (RARE)' : 'LOOSE',
               makers[i % makers.length], i % 2 ? 'AUTO' : 'TRUCK', '1/43', value, cost, purchased]);
}
const header = 'Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)';
const csvField = (t) => (/[",]/.test(t) ? `"${t.replaceAll('"', '""')}"` : t);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vitrine-page-'));
const env = {...process.env, VITRINE_HOME: work, SOURCE_DATE_EPOCH: '1798934400', LANG: 'C.UTF-8'};
const run = (...args) => execFileSync(vitrine, args, {env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
fs.writeFileSync(path.join(work, 'cars.csv'), [header, ...pieces.map((p) => p.map(csvField).join(','))].join('\n') + '\n');
run('import', 'A:CARS', path.join(work, 'cars.csv'));
const pageFile = path.join(work, 'cars.html');
run('export', '--format', 'html', '--title', 'My cars', '-o', pageFile, 'A:CARS');
const stats = JSON.parse(run('stats', '--format', 'json', 'A:CARS'));
const pageUrl = pathToFileURL(pageFile).href;

const money = (n) => (n < 0 ? '-$' : '$') + Math.abs(n).toLocaleString('en-US', {minimumFractionDigits: 2, maximumFractionDigits: 2});
const shownLine = (count, figures) =>
  `${count} of ${pieces.length} pieces shown: cost ${money(figures.total_cost)}, value ${money(figures.total_value)}`;

// playwright starts Chromium without its sandbox (--no-sandbox), as it must run as root
// in CI; the flags keep it from reaching for the network on its own.
const browser = await playwright.chromium.launch({
  executablePath: browserPath,
  chromiumSandbox: false,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  // Without JavaScript the table reads whole.
  {
    const context = await browser.newContext({javaScriptEnabled: false});
    const page = await context.newPage();
    await page.goto(pageUrl);
    const ids = await page.$$eval('#pieces tbody tr', (rows) => rows.map((r) => r.id));
    same(ids, pieces.map((_, i) => `p${i + 1}`), 'without JavaScript every piece is a row with its anchor');
    same(await page.$eval('#p1 td:nth-child(2)', (td) => td.textContent), pieces[0][0],
         'a Name that is markup shows as its characters');
    await context.close();
  }

  const context = await browser.newContext();
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (r) => { if (r.url().split('#')[0] !== pageUrl) requests.push(r.url()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
  await page.goto(pageUrl);

  const visible = () => page.$$eval('#pieces tbody tr:not([hidden])', (rows) => rows.map((r) => Number(r.cells[0].textContent)));
  const shown = () => page.$eval('#shown', (o) => o.textContent);
  const find = async (text) => { await page.fill('#find', text); };

  same(await page.title(), 'My cars', 'the title');
  same(await page.$eval('html', (h) => h.lang), 'en', 'the language');
  same(await shown(), shownLine(pieces.length, stats.collection), 'an empty find shows the totals of stats');
  same(await page.$eval('#p2 td:nth-child(2)', (td) => td.textContent), 'CAFÉ £ (1)', 'PC letters as their glyphs');
  same(await page.evaluate(() => typeof window.X), 'undefined', 'no script of a field runs');

  // The find: literal, folded as vitrine find folds.
  const holding = (text) => pieces.flatMap((p, i) => (p.some((f) => f.toUpperCase().includes(text.toUpperCase())) ? [i + 1] : []));
  for (const text of ['(', '£', 'café (', 'boxed (rare', 'x()', '(((', 'piece 01']) {
    await find(text);
    same(await visible(), holding(text), `find "${text}"`);
  }
  await find('☺');
  same(await visible(), [], 'a find of a character no field holds shows nothing');
  const maker = stats.by_maker.find((m) => m.maker === 'MATCHBOX');
  await find('matchbox');
  same(await shown(), shownLine(maker.pieces, maker), 'a maker\'s find shows the totals of its by_maker line');
  same(await page.evaluate(() => location.hash), '#find=matchbox', 'the address holds the find');
  await find('');

  // The sort, both ways, blanks last.
  const values = async () => page.$$eval('#pieces tbody tr', (rows) => rows.map((r) => r.cells[6].textContent));
  const valueHeader = page.locator('#pieces th[data-key="value"]');
  await valueHeader.locator('button').click();
  const up = await values();
  const blanks = pieces.filter((p) => p[5] === '').length;
  const numbers = pieces.map((p) => p[5]).filter((v) => v !== '').map(Number);
  same(up.slice(0, numbers.length).map(Number), [...numbers].sort((a, b) => a - b), 'Current Value sorts up as numbers');
  same(up.slice(numbers.length), Array(blanks).fill(''), 'blank values last going up');
  same(await valueHeader.getAttribute('aria-sort'), 'ascending', 'aria-sort ascending');
  await valueHeader.locator('button').click();
  const down = await values();
  same(down.slice(0, numbers.length).map(Number), [...numbers].sort((a, b) => b - a), 'and down');
  same(down.slice(numbers.length), Array(blanks).fill(''), 'blank values last going down');
  same(await valueHeader.getAttribute('aria-sort'), 'descending', 'aria-sort descending');
  same(await page.evaluate(() => location.hash), '#sort=value-desc', 'the address holds the sort');
  const dateHeader = page.locator('#pieces th[data-key="purchased"] button');
  await dateHeader.click();
  const dates = await page.$$eval('#pieces tbody tr', (rows) => rows.map((r) => r.cells[8].textContent));
  const dateKey = (t) => { const [m, y] = t.split('/').map(Number); return (y < 50 ? 2000 + y : 1900 + y) * 100 + m; };
  const dated = dates.filter((t) => t !== '');
  same(dated.map(dateKey), [...dated.map(dateKey)].sort((a, b) => a - b), 'Purchased sorts as a date, yy 00-49 as 20yy');

  // The address: a view, and one piece with the find cleared.
  await page.goto(`${pageUrl}#find=piece%2001&sort=name-desc`);
  same(await page.inputValue('#find'), 'piece 01', 'a find from the address');
  same(await visible(), holding('piece 01').reverse(), 'with the sort from the address');
  await page.goto(`${pageUrl}#find=%3Cimg%20src%3Dx%20onerror%3DX()%3E`);
  same(await page.inputValue('#find'), '<img src=x onerror=X()>', 'a find from the address is only the box\'s text');
  same(await visible(), [1], 'and finds the piece that holds it');
  await page.evaluate(() => { location.hash = 'p40'; });
  await page.waitForFunction(() => document.getElementById('find').value === '');
  same((await visible()).length, pieces.length, '#p40 clears the find');
  same(await page.evaluate(() => document.querySelector(':target')?.id), 'p40', 'and shows piece 40');

  // The keyboard reaches and works the controls.
  await page.goto(pageUrl);
  await page.keyboard.press('Tab');
  same(await page.evaluate(() => document.activeElement.id), 'find', 'Tab reaches the find box first');
  await page.keyboard.type('solido');
  same(await visible(), holding('solido'), 'typing finds');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  same(await page.evaluate(() => document.activeElement.closest('th')?.dataset.key), 'file', 'Tab reaches the headers');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  same(await visible(), holding('solido').reverse(), 'Enter on a header sorts, again the other way');

  // Printed: the header row on every page, the totals once.
  await page.goto(pageUrl);
  const pdfFile = path.join(work, 'cars.pdf');
  await page.pdf({path: pdfFile, preferCSSPageSize: true});
  const printed = execFileSync('pdftotext', ['-layout', pdfFile, '-'], {encoding: 'utf8'}).split('\f').filter((t) => t.trim() !== '');
  check(printed.length >= 3, 'the page prints on several pages', `${printed.length}`);
  const tablePages = printed.filter((t) => /PIECE \d{3}/.test(t));
  check(tablePages.every((t) => /File#\s+Name\s+Description/.test(t)), 'the header row on every printed page of the table',
        tablePages.map((t, i) => /File#/.test(t) ? '' : `page ${i + 1}`).join(' '));
  same(printed.join('').split('Totals').length - 1, 1, 'the totals printed once');
  check(!printed.join('').includes('Find in any field'), 'the find box is not printed');

  // A label's link: the QR code that `vitrine labels --link` prints, read back by zbarimg
  // from the sheet at 300 dpi, opens the page at that piece's row.
  {
    const sheet = path.join(work, 'labels');
    run('labels', '--link', pageUrl, '--pieces', '40', '-o', `${sheet}.pdf`, 'A:CARS');
    execFileSync('pdftoppm', ['-r', '300', '-gray', '-singlefile', `${sheet}.pdf`, sheet]);
    const link = execFileSync('zbarimg', ['-q', '--raw', `${sheet}.pgm`],
                              {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']}).trim();
    same(link, `${pageUrl}#p40`, 'the QR code of piece 40\'s label reads as its row\'s address');
    await page.goto(pageUrl);
    await page.goto(link);
    same(await page.evaluate(() => document.querySelector(':target')?.id), 'p40', 'the label\'s link opens piece 40');
    same(await page.$eval('#p40 td:nth-child(2)', (td) => td.textContent), pieces[39][0], 'the row of that piece');
    const row = await page.locator('#p40').boundingBox();
    const view = page.viewportSize();
    check(row !== null && row.y >= 0 && row.y + row.height <= view.height, 'and shows it on the screen',
          JSON.stringify(row));
  }

  same(requests, [], 'nothing outside the file is requested');
  same(errors, [], 'no page error');
  await context.close();

  // axe-core finds nothing for WCAG 2 A and AA, in light and dark.
  for (const colorScheme of ['light', 'dark']) {
    const axeContext = await browser.newContext({bypassCSP: true, colorScheme});
    const axePage = await axeContext.newPage();
    await axePage.goto(`${pageUrl}#find=piece`);
    await axePage.addScriptTag({path: axePath});
    const result = await axePage.evaluate(() => window.axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa']}}));
    same(result.violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`), [],
         `axe-core finds no violation (${colorScheme})`);
    await axeContext.close();
  }
} finally {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
}
console.log(failures === 0 ? 'all checks passed' : `${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
