// The web page of 999 pieces in the real browser, without a target: how long Chromium's
// headless shell takes to load it, to sort it by a column and to find a text in it.
// Arguments: the vitrine program, the folder that holds node_modules (make test-deps).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';

const [vitrine, modules, count = '999'] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'node_modules', 'x.js'));
const browserPath = process.env.VITRINE_CHROMIUM || '/usr/lib/chromium/chromium-headless-shell';
let playwright;
try {
  playwright = require('playwright-core');
} catch {
  console.log('web page in the browser: skipped, no playwright-core (make test-deps installs it)');
  process.exit(0);
}
if (!fs.existsSync(browserPath)) {
  console.log(`web page in the browser: skipped, no browser at ${browserPath}`);
  process.exit(0);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vitrine-page-bench-'));
const env = {...process.env, VITRINE_HOME: work, LANG: 'C.UTF-8'};
const rows = ['Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)'];
for (let i = 1; i <= Number(count); i += 1)
  rows.push(`PIECE ${i},DESCRIPTION OF PIECE ${i},MAKER ${i % 37},CARS,1:43,${(i * 3) % 997}.50,${i}.25,06/85`);
fs.writeFileSync(path.join(work, 'page.csv'), rows.join('\n') + '\n');
execFileSync(vitrine, ['import', 'A:PAGE', path.join(work, 'page.csv')], {env, stdio: 'ignore'});
const file = path.join(work, 'page.html');
execFileSync(vitrine, ['export', '--format', 'html', '-o', file, 'A:PAGE'], {env});

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const browser = await playwright.chromium.launch({executablePath: browserPath, args: ['--disable-background-networking']});
const loads = [];
const sorts = [];
const finds = [];
try {
  const page = await browser.newPage();
  for (let run = 0; run < 9; run += 1) {
    let started = performance.now();
    await page.goto(pathToFileURL(file).href);
    await page.waitForFunction(() => document.getElementById('shown').textContent !== '');
    loads.push(performance.now() - started);
    sorts.push(await page.evaluate(() => {
      const t = performance.now();
      document.querySelector('th[data-key="value"] button').click();
      document.body.getBoundingClientRect();
      return performance.now() - t;
    }));
    finds.push(await page.evaluate(() => {
      const box = document.getElementById('find');
      const t = performance.now();
      box.value = 'maker 1';
      box.dispatchEvent(new Event('input'));
      document.body.getBoundingClientRect();
      return performance.now() - t;
    }));
  }
} finally {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
}
console.log(`web page of ${count} pieces in the browser (no target): load ${median(loads).toFixed(1)} ms, ` +
            `sort ${median(sorts).toFixed(1)} ms, find ${median(finds).toFixed(1)} ms`);
