'use strict';
// The page side's folders keep to their roles: the walls and the page's API
// run in the page side and take nothing of the supervisor's process.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');

const PageSide = path.join(__dirname, '..', '..', 'host', 'page-side');

function filesOf(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return filesOf(file);
    return entry.name.endsWith('.js') ? [file] : [];
  });
}

test('walls/ and page/ require nothing of supervisor/', () => {
  const crossing = [];
  for (const folder of ['walls', 'page']) {
    for (const file of filesOf(path.join(PageSide, folder))) {
      for (const [, request] of fs.readFileSync(file, 'utf8').matchAll(/require\('([^']+)'\)/g)) {
        if (!request.startsWith('.')) continue;
        const target = path.resolve(path.dirname(file), request);
        if (target.startsWith(path.join(PageSide, 'supervisor') + path.sep)) {
          crossing.push(`${path.relative(PageSide, file)} requires ${request}`);
        }
      }
    }
  }
  assert.deepStrictEqual(crossing, []);
});
