'use strict';
// The page's console: values as it shows them, its format directives, its
// table and its other methods, installed on a window of the test's own with
// a clock it moves.
const { describe, test } = require('node:test');
const assert = require('node:assert');
const { JSDOM } = require('jsdom');
const { install } = require('../../host/page-side/page/console');

const PluginObject = { plugin: true };

// The console of a window, and the lines it printed: the standard output's
// as they are, the standard error's after 'E:'.
function aConsole() {
  const window = {};
  const lines = [];
  const clock = { now: 1000 };
  const realm = { object: (object) => object, string: (value) => String(value) };
  const output = { console: (text) => lines.push(text), problem: (text) => lines.push(`E:${text}`) };
  install(window, realm, output, (value) => (value === PluginObject ? 'npTimeline object' : ''), () => clock.now);
  return { console: window.console, lines, clock };
}

function logged(...values) {
  const { console, lines } = aConsole();
  console.log(...values);
  return lines.join('\n');
}

const throwing = () => { throw new Error('the host called the page'); };

describe('values are shown as browsers\' consoles show them', () => {
  const circular = { a: 1 };
  circular.self = circular;
  const withField = [1, 2];
  withField.extra = 'e';
  class Point { constructor() { this.x = 1; } }
  class Points extends Array {}
  class OwnError extends Error { constructor() { super('m'); this.name = 'OwnError'; } }
  const dom = new JSDOM('<p id="x" class="a b">hi<!--note--></p>');
  const paragraph = dom.window.document.querySelector('p');
  for (const [what, value, shown] of [
    ['a text alone, as it is', 'a "text"', 'a "text"'],
    ['a text inside, in quotes', ['a "text"'], '["a \\"text\\""]'],
    ['-0', -0, '-0'],
    ['a BigInt', 12n, '12n'],
    ['a Symbol', Symbol('s'), 'Symbol(s)'],
    ['undefined, null and a boolean', [undefined, null, false], '[undefined, null, false]'],
    ['an array of arrays, to three levels', [1, [2, [3, [4]]]], '[1, [2, [3, [Array]]]]'],
    ['an array\'s holes', [, 1], '[<empty>, 1]'],
    ['an array\'s own fields after its items', withField, '[1, 2, extra: "e"]'],
    ['an array of more than 100 items', Array.from({ length: 102 }, () => 0), `[${'0, '.repeat(100)}... 2 more]`],
    ['an array of a class of its own', Points.from([1, 2]), 'Points(2) [1, 2]'],
    ['an object, to three levels', { a: { b: { c: { d: 1 } } } }, '{a: {b: {c: {...}}}}'],
    ['fields that are no names, in quotes, and Symbols', { 'b-c': 2, [Symbol('k')]: 3 }, '{"b-c": 2, [Symbol(k)]: 3}'],
    ['an object that holds itself', circular, '{a: 1, self: [Circular]}'],
    ['an object of a class', new Point(), 'Point {x: 1}'],
    ['an object of no prototype', Object.assign(Object.create(null), { a: 1 }), '[Object: null prototype] {a: 1}'],
    ['accessors by their kind, never called', { get g() { return throwing(); }, set s(v) { throwing(); }, get gs() { return throwing(); }, set gs(v) {} },
      '{g: [Getter], s: [Setter], gs: [Getter/Setter]}'],
    ['fields that are not enumerable, left out', Object.defineProperty({ a: 1 }, 'b', { value: 2 }), '{a: 1}'],
    ['an object of more than 100 fields', Object.fromEntries(Array.from({ length: 101 }, (_, i) => [`k${i}`, 0])),
      `{${Array.from({ length: 100 }, (_, i) => `k${i}: 0, `).join('')}...}`],
    ['a toString of the page\'s, never called', { toString: throwing }, '{toString: function throwing()}'],
    ['a Map', new Map([['a', 1], [{}, [2]]]), 'Map(2) {"a" => 1, {} => [2]}'],
    ['a Set', new Set([1, 'x']), 'Set(2) {1, "x"}'],
    ['a Map and a Set three levels down', { a: { b: { m: new Map([[1, 2]]), s: new Set([1]) } } }, '{a: {b: {m: Map(1) {...}, s: Set(1) {...}}}}'],
    ['a Date', new Date(0), '1970-01-01T00:00:00.000Z'],
    ['an invalid Date', new Date(NaN), 'Invalid Date'],
    ['a RegExp', /a+/gi, '/a+/gi'],
    ['an error', new TypeError('bad'), 'TypeError: bad'],
    ['an error of no message', new Error(''), 'Error'],
    ['an error of a class with its own name', new OwnError(), 'OwnError: m'],
    ['a Promise', Promise.resolve(1), 'Promise {}'],
    ['a function', function named() {}, 'function named()'],
    ['an anonymous function', [() => {}], '[function ()]'],
    ['a class', class Shape {}, 'class Shape'],
    ['an anonymous class', [class {}], '[class (anonymous)]'],
    ['a Proxy, whose traps are never called', new Proxy({}, { get: throwing, ownKeys: throwing, getOwnPropertyDescriptor: throwing, getPrototypeOf: throwing }),
      'Proxy {}'],
    ['a Proxy of a function', new Proxy(function f() {}, { get: throwing }), 'function Proxy()'],
    ['a plug-in\'s object, by its label', { o: PluginObject }, '{o: npTimeline object}'],
    ['an element, as its start tag', paragraph, '<p id="x" class="a b">'],
    ['a text node', paragraph.firstChild, '#text "hi"'],
    ['a comment', paragraph.lastChild, '<!--note-->'],
    ['a document', dom.window.document, '#document'],
    ['an object of the window\'s realm', dom.window.eval('({ a: [1, new Map()] })'), '{a: [1, Map(0) {}]}'],
  ]) {
    test(what, () => assert.strictEqual(logged(value), shown));
  }
});

describe('a first text\'s format directives take the values after it', () => {
  for (const [values, line] of [
    [['%s and %s', 'a', 1], 'a and 1'],
    [['%s', { a: 1 }], '{a: 1}'],
    [['%s', -0], '-0'],
    [['%d', 4.7], '4'],
    [['%i', -4.7], '-4'],
    [['%d', '5'], 'NaN'],
    [['%i', {}], 'NaN'],
    [['%f', 1.5], '1.5'],
    [['%f', 'x'], 'NaN'],
    [['%o', { a: 1 }], '{a: 1}'],
    [['%O', ['x']], '["x"]'],
    [['%O', 'x'], 'x'],
    [['%cstyled', 'color: red'], 'styled'],
    [['100%% of %s', 'it'], '100% of it'],
    [['%%s', 'a'], '%s a'],
    [['%s %s', 'a'], 'a %s'],
    [['%s', 'a', 'b', { c: 1 }], 'a b {c: 1}'],
    [['%x %s', 'a'], '%x a'],
    [['%s%s', '%s', 'y'], '%sy'],
    [['100%'], '100%'],
    [['100%%'], '100%'],
    [[5, '%s', 'a'], '5 %s a'],
    [['a', ['b']], 'a ["b"]'],
    [[], ''],
  ]) {
    test(JSON.stringify(values), () => assert.strictEqual(logged(...values), line));
  }
});

describe('a table is drawn with an index column, the rows\' fields and their values', () => {
  for (const [what, args, drawn] of [
    ['rows of objects, a field missing from one', [[{ a: 1, b: 'x' }, { a: 2 }]], [
      '┌─────────┬───┬─────┐',
      '│ (index) │ a │ b   │',
      '├─────────┼───┼─────┤',
      '│ 0       │ 1 │ "x" │',
      '│ 1       │ 2 │     │',
      '└─────────┴───┴─────┘']],
    ['rows that are not objects, in a Values column', [[1, { a: 'x' }]], [
      '┌─────────┬─────┬────────┐',
      '│ (index) │ a   │ Values │',
      '├─────────┼─────┼────────┤',
      '│ 0       │     │ 1      │',
      '│ 1       │ "x" │        │',
      '└─────────┴─────┴────────┘']],
    ['the columns asked for alone', [{ first: { a: 1, b: 2 }, second: { b: 3 } }, ['b']], [
      '┌─────────┬───┐',
      '│ (index) │ b │',
      '├─────────┼───┤',
      '│ first   │ 2 │',
      '│ second  │ 3 │',
      '└─────────┴───┘']],
    ['a Map, by its keys', [new Map([['k', { v: 1 }]])], [
      '┌─────────┬───┐',
      '│ (index) │ v │',
      '├─────────┼───┤',
      '│ k       │ 1 │',
      '└─────────┴───┘']],
    ['an accessor, never called', [{ r: { get g() { return throwing(); } } }], [
      '┌─────────┬──────────┐',
      '│ (index) │ g        │',
      '├─────────┼──────────┤',
      '│ r       │ [Getter] │',
      '└─────────┴──────────┘']],
    ['a value that is no table, as it is logged', [5], ['5']],
  ]) {
    test(what, () => {
      const { console, lines } = aConsole();
      console.table(...args);
      assert.deepStrictEqual(lines, [drawn.join('\n')]);
    });
  }
});

describe('the console\'s other methods', () => {
  for (const [what, calls, lines] of [
    ['warn and error print to the standard error', (c) => { c.warn('w %d', 1); c.error('e'); c.info('i'); c.debug('d'); },
      ['E:w 1', 'E:e', 'i', 'd']],
    ['groups indent their lines, every line of each, until they end', (c) => {
      c.group('G');
      c.log('in');
      c.groupCollapsed();
      c.warn('two\nlines');
      c.groupEnd();
      c.group();
      c.groupEnd();
      c.groupEnd();
      c.groupEnd();
      c.log('out');
    }, ['G', '  in', '  console.groupCollapsed', 'E:    two\n    lines', '  console.group', 'out']],
    ['counts, by label or default, and their resets', (c) => {
      c.count();
      c.count();
      c.count('n');
      c.countReset();
      c.count();
      c.countReset('never');
    }, ['default: 1', 'default: 2', 'n: 1', 'default: 1', "E:Count for 'never' does not exist"]],
    ['assertions print only when they fail', (c) => { c.assert(true, 'no'); c.assert(0, 'one %s', 'is', 2); c.assert(false); },
      ['E:Assertion failed: one is 2', 'E:Assertion failed: console.assert']],
    ['dir and dirxml', (c) => { c.dir('t'); c.dir({ a: 'x' }); c.dirxml('x', 1); }, ['t', '{a: "x"}', 'x 1']],
  ]) {
    test(what, () => {
      const { console, lines: printed } = aConsole();
      calls(console);
      assert.deepStrictEqual(printed, lines);
    });
  }

  test('timers run on the page\'s clock', () => {
    const { console, lines, clock } = aConsole();
    console.time();
    console.time('load');
    clock.now += 250;
    console.timeLog(undefined, 'halfway', 1);
    console.time();
    clock.now += 250;
    console.timeEnd('load');
    console.timeEnd();
    console.timeEnd();
    console.timeLog('never');
    assert.deepStrictEqual(lines, ['default: 250 ms halfway 1', "E:Timer 'default' already exists", 'load: 500 ms', 'default: 500 ms',
      "E:Timer 'default' does not exist", "E:Timer 'never' does not exist"]);
  });
});
