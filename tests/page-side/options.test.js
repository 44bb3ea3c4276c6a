'use strict';
// The page host's command line: what each good line sets and passes on to
// a page's own run, what it refuses and why, and the pages its files make.
const { describe, test, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { parse, unusable, filesOf } = require('../../host/page-side/supervisor/options');

const defaults = {
  numbers: 'int32', plugins: undefined, noPlugin: false, timeout: 30, pageTime: 60, tap: false, trace: false, log: false, url: null,
  root: null, jobs: os.availableParallelism ? os.availableParallelism() : os.cpus().length, pluginSide: null, help: false,
};
const onePage = [{ page: 'p.html', drivers: [], scripts: [] }];

describe('a good line sets its options and passes them on', () => {
  // [argv, options other than the defaults, the options a page's own run takes]
  for (const [argv, set, args] of [
    [['p.html'], {}, []],
    [['--timeout=5', 'p.html'], { timeout: 5 }, ['--timeout=5']],
    [['--timeout', '5', 'p.html'], { timeout: 5 }, ['--timeout=5']],
    [['p.html', '--timeout', '86400'], { timeout: 86400 }, ['--timeout=86400']],
    [['--page-time=1', 'p.html'], { pageTime: 1 }, ['--page-time=1']],
    [['--numbers=double', 'p.html'], { numbers: 'double' }, ['--numbers=double']],
    [['--plugins=', 'p.html'], { plugins: '' }, ['--plugins=']],
    [['--plugins', 'C:\\plugins', 'p.html'], { plugins: 'C:\\plugins' }, ['--plugins=C:\\plugins']],
    [['--no-plugin', 'p.html'], { noPlugin: true }, ['--no-plugin']],
    [['--url', 'http://example.com/a?b=1', 'p.html'], { url: 'http://example.com/a?b=1' }, ['--url=http://example.com/a?b=1']],
    [['--url=HTTP://Example.COM', 'p.html'], { url: 'http://example.com/' }, ['--url=HTTP://Example.COM']],
    [['--root=site', 'p.html'], { root: path.resolve('site') }, ['--root=site']],
    [['--tap', '--trace', '--log', 'p.html'], { tap: true, trace: true, log: true }, ['--tap', '--trace', '--log']],
    [['--plugin-side=side.exe', 'p.html'], { pluginSide: 'side.exe' }, ['--plugin-side=side.exe']],
    [['--jobs', '256', 'p.html'], { jobs: 256 }, []],
    [['--timeout=5', '--timeout=7', 'p.html'], { timeout: 7 }, ['--timeout=5', '--timeout=7']],
  ]) {
    test(argv.join(' '), () => assert.deepStrictEqual(parse(argv), { options: { ...defaults, ...set }, pages: onePage, args }));
  }

  test('-- ends the options, so that a page may start with -', () => {
    assert.deepStrictEqual(parse(['--tap', '--', '-odd.html', '--trace']).pages,
      [{ page: '-odd.html', drivers: ['--trace'], scripts: [] }]);
  });

  for (const argv of [['--help'], ['-h'], ['--jobs=2', '--help', '--tap']]) {
    test(`${argv.join(' ')} asks for the usage and needs no page`, () => {
      const { options, pages } = parse(argv);
      assert.strictEqual(options.help, true);
      assert.deepStrictEqual(pages, []);
    });
  }
});

describe('a bad line is refused with why', () => {
  for (const [argv, refusal] of [
    [[], 'no page file given'],
    [['--tap'], 'no page file given'],
    [['--foo', 'p.html'], 'unknown option --foo'],
    [['--time=5', 'p.html'], 'unknown option --time'],
    [['-x', 'p.html'], 'unknown option -x'],
    [['-ht', 'p.html'], 'unknown option -t'],
    [['--tap=yes', 'p.html'], '--tap takes no value: --tap=yes'],
    [['--no-plugin=', 'p.html'], '--no-plugin takes no value: --no-plugin='],
    [['p.html', '--timeout'], '--timeout takes a value: --timeout=SECONDS or --timeout SECONDS'],
    [['--timeout', '--tap', 'p.html'], '--timeout takes a value: --timeout=SECONDS or --timeout SECONDS'],
    [['--timeout', '-5', 'p.html'], '--timeout takes a value: --timeout=SECONDS or --timeout SECONDS'],
    [['--url', '-h'], '--url takes a value: --url=URL or --url URL'],
    [['--timeout=-5', 'p.html'], "--timeout takes a whole number of seconds from 1 to 86400, not '-5'"],
    [['--timeout=0', 'p.html'], "--timeout takes a whole number of seconds from 1 to 86400, not '0'"],
    [['--timeout=86401', 'p.html'], "--timeout takes a whole number of seconds from 1 to 86400, not '86401'"],
    [['--timeout=1.5', 'p.html'], "--timeout takes a whole number of seconds from 1 to 86400, not '1.5'"],
    [['--timeout=', 'p.html'], "--timeout takes a whole number of seconds from 1 to 86400, not ''"],
    [['--timeout= 5', 'p.html'], "--timeout takes a whole number of seconds from 1 to 86400, not ' 5'"],
    [['--page-time=0', 'p.html'], "--page-time takes a whole number of seconds from 1 to 86400, not '0'"],
    [['--page-time=1e3', 'p.html'], "--page-time takes a whole number of seconds from 1 to 86400, not '1e3'"],
    [['--jobs=0', 'p.html'], "--jobs takes a whole number from 1 to 256, not '0'"],
    [['--jobs=257', 'p.html'], "--jobs takes a whole number from 1 to 256, not '257'"],
    [['--jobs=2x', 'p.html'], "--jobs takes a whole number from 1 to 256, not '2x'"],
    [['--numbers=int32', 'p.html'], '--numbers takes only the value double'],
    [['--url=page.html', 'p.html'], "--url takes an absolute address, not 'page.html'"],
    [['--root=', 'p.html'], '--root takes a folder'],
    [['--no-plugin', '--plugins=', 'p.html'], '--no-plugin runs no plug-in: it takes no --plugins'],
    [['--plugins=x', '--no-plugin', 'p.html'], '--no-plugin runs no plug-in: it takes no --plugins'],
  ]) {
    test(argv.join(' ') || 'an empty line', () => assert.deepStrictEqual(parse(argv), { refusal }));
  }
});

const top = fs.mkdtempSync(path.join(os.tmpdir(), 'options.'));
after(() => fs.rmSync(top, { recursive: true, force: true }));
const at = (...parts) => path.join(top, ...parts);
for (const file of ['pages/b.html', 'pages/a.htm', 'pages/a-driver.js', 'pages/C.HTML', 'pages/b-helper.js', 'pages/notes.txt',
  'empty/notes.txt', 'site/p.html', 'site/p.js']) {
  fs.mkdirSync(path.dirname(at(file)), { recursive: true });
  fs.writeFileSync(at(file), '');
}

describe('the files of a line are grouped into pages', () => {
  const page = (file, drivers = []) => ({ page: file, drivers, scripts: [] });
  const scripts = (...files) => ({ page: null, drivers: [], scripts: files });
  for (const [what, files, pages] of [
    ['an HTML page alone', ['a.html'], [page('a.html')]],
    ['.htm and capitals are HTML too', ['a.HTM', 'b.Html'], [page('a.HTM'), page('b.Html')]],
    ['scripts after a page are its drivers', ['a.html', 'x.js', 'y.js', 'b.html', 'z.js'], [page('a.html', ['x.js', 'y.js']), page('b.html', ['z.js'])]],
    ['scripts alone are one page of scripts', ['x.js', 'y.js'], [scripts('x.js', 'y.js')]],
    ['scripts before a page are a page of their own', ['x.js', 'a.html', 'y.js'], [scripts('x.js'), page('a.html', ['y.js'])]],
    ['a folder gives its HTML pages in the order of their names, each with its driver', [at('pages')],
      [page(at('pages', 'C.HTML')), page(at('pages', 'a.htm'), [at('pages', 'a-driver.js')]), page(at('pages', 'b.html'))]],
    ['a script after a folder drives its last page', [at('pages'), 'x.js'],
      [page(at('pages', 'C.HTML')), page(at('pages', 'a.htm'), [at('pages', 'a-driver.js')]), page(at('pages', 'b.html'), ['x.js'])]],
  ]) {
    test(what, () => assert.deepStrictEqual(parse(files).pages, pages));
  }

  test('a folder of no HTML page is refused', () => {
    assert.deepStrictEqual(parse([at('empty')]), { refusal: `the folder ${at('empty')} has no HTML page` });
  });

  for (const [what, group, files] of [
    ['an HTML page runs with its drivers', page('a.html', ['x.js']), ['a.html', 'x.js']],
    ['a page of scripts runs its scripts', scripts('x.js', 'y.js'), ['x.js', 'y.js']],
  ]) {
    test(what, () => assert.deepStrictEqual(filesOf(group), files));
  }
});

describe('a line whose files cannot be read is refused before the run', () => {
  const options = (root = null) => ({ ...defaults, root });
  for (const [what, pages, root, why] of [
    ['files that are there', [{ page: at('site', 'p.html'), drivers: [at('site', 'p.js')], scripts: [] }], at('site'), ''],
    ['a page that is not there', [{ page: at('site', 'none.html'), drivers: [], scripts: [] }], null, `cannot read the page file ${at('site', 'none.html')}`],
    ['a driver that is not there', [{ page: at('site', 'p.html'), drivers: [at('site', 'none.js')], scripts: [] }], null,
      `cannot read the page file ${at('site', 'none.js')}`],
    ['a script that is a folder', [{ page: null, drivers: [], scripts: [at('site')] }], null, `cannot read the page file ${at('site')}: it is a folder`],
    ['a --root that is not there', [{ page: at('site', 'p.html'), drivers: [], scripts: [] }], at('none'), `--root names no folder: ${at('none')}`],
    ['a --root that is a file', [{ page: at('site', 'p.html'), drivers: [], scripts: [] }], at('site', 'p.js'), `--root names no folder: ${at('site', 'p.js')}`],
  ]) {
    test(what, () => assert.strictEqual(unusable(options(root), pages), why));
  }
});
