'use strict';
// The address rule, against a folder of its own: a page's folder beside a
// sibling that shares its name's start, files and folders outside it, and
// links from inside to both.
const { describe, test, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { AddressPolicy } = require('../../host/page-side/walls/addresses');

const top = fs.mkdtempSync(path.join(fs.realpathSync(os.tmpdir()), 'addresses.'));
after(() => fs.rmSync(top, { recursive: true, force: true }));

const at = (...parts) => path.join(top, ...parts);
const fileAt = (...parts) => pathToFileURL(at(...parts)).href;
for (const file of ['site/page.html', 'site/lib/app.js', 'site/pages/page.html', 'site-evil/secret.js', 'secret.txt', 'private/key.txt']) {
  fs.mkdirSync(path.dirname(at(file)), { recursive: true });
  fs.writeFileSync(at(file), '');
}
fs.writeFileSync(at('site', 'a\\b.js'), '');
fs.symlinkSync(at('site', 'lib', 'app.js'), at('site', 'link-in.js'));
fs.symlinkSync(at('secret.txt'), at('site', 'link-out.txt'));
fs.symlinkSync(at('site', 'lib'), at('site', 'linked-lib'));
fs.symlinkSync(at('private'), at('site', 'outside'));
fs.symlinkSync(at('site'), at('site-link'));

const RootHint = '--root=DIR serves the files of a folder';
const served = (...parts) => ({ file: at(...parts) });
const outside = (address) => ({ refused: `${address} is outside the page's folder ${at('site')} (${RootHint})` });
const outOfRoot = (address) => ({ refused: `${address} leads out of the --root folder` });
const remote = (address) => ({ refused: `the page loads ${address}, a remote address (--root serves http(s) addresses from a folder)` });
const otherMachine = (address) => ({ refused: `${address} is a file of another machine` });
const notAFile = (address) => ({ refused: `${address} is not a file's address` });

// [what, address, (address) -> what the rule decides]
function check(policy, cases) {
  for (const [what, address, expected] of cases) {
    test(what, () => assert.deepStrictEqual(policy.decide(address), expected(address)));
  }
}

describe('without --root, the page loads the files of its own folder alone', () => {
  const page = fileAt('site', 'page.html');
  check(new AddressPolicy({ folder: at('site'), root: null }), [
    ['the page itself', page, () => served('site', 'page.html')],
    ['a file of a folder under its own', fileAt('site', 'lib', 'app.js'), () => served('site', 'lib', 'app.js')],
    ['a file named through localhost', `file://localhost${at('site', 'lib', 'app.js')}`, () => served('site', 'lib', 'app.js')],
    ['a file named with escapes', fileAt('site', 'lib', 'app.js').replace('app', '%61%70p'), () => served('site', 'lib', 'app.js')],
    ['a file that is not there, which fails when it is read', fileAt('site', 'lib', 'none.js'), () => served('site', 'lib', 'none.js')],
    ['a link to a file inside, as the file it leads to', fileAt('site', 'link-in.js'), () => served('site', 'lib', 'app.js')],
    ['a file through a link to a folder inside', fileAt('site', 'linked-lib', 'app.js'), () => served('site', 'lib', 'app.js')],
    ['a file through a link to the page\'s folder itself', fileAt('site-link', 'lib', 'app.js'), () => served('site', 'lib', 'app.js')],
    ['an escaped backslash, which is a character of a name', `${fileAt('site')}/a%5cb.js`, () => served('site', 'a\\b.js')],
    ['an escaped backslash after dots, a name inside', `${fileAt('site')}/..%5csecret.txt`, () => served('site', '..\\secret.txt')],
    ['a data: address', 'data:text/javascript,alert(1)', () => ({ inline: true })],
    ['a blob: address', 'blob:null/7c6ef6e4-6d8b-4a5e-9d62-0b1f4cb0e3e5', () => ({ inline: true })],
  ]);
  check(new AddressPolicy({ folder: at('site'), root: null }), [
    ['.. out of the folder', `${fileAt('site')}/../secret.txt`, outside],
    ['%2e%2e out of the folder', `${fileAt('site')}/%2e%2e/secret.txt`, outside],
    ['%2E%2e out of the folder', `${fileAt('site')}/%2E%2e/secret.txt`, outside],
    ['.. with escaped slashes', `${fileAt('site')}/lib%2f..%2f..%2fsecret.txt`, outside],
    ['.. with backslashes', `${fileAt('site')}\\..\\secret.txt`, outside],
    ['a sibling folder whose name starts with the folder\'s', fileAt('site-evil', 'secret.js'), outside],
    ['a link to a file outside', fileAt('site', 'link-out.txt'), outside],
    ['a file through a link to a folder outside', fileAt('site', 'outside', 'key.txt'), outside],
    ['a missing file through a link to a folder outside', fileAt('site', 'outside', 'none.txt'), outside],
    ['a root-relative address, which is the machine\'s root', new URL('/lib/app.js', page).href, outside],
    ['a file of another machine', 'file://server/share/app.js', otherMachine],
    ['a protocol-relative address, another machine\'s file', new URL('//cdn.example.com/jquery.js', page).href, otherMachine],
    ['an escaped NUL', `${fileAt('site')}/app.js%00.html`, notAFile],
    ['a malformed escape', `${fileAt('site')}/%zz.js`, notAFile],
    ['an escape of no UTF-8', `${fileAt('site')}/%e0%a4.js`, notAFile],
    ['an http address', 'http://example.com/app.js', remote],
    ['an https address', 'https://cdn.example.com/jquery.js', remote],
    ['an http address of this machine', 'http://localhost/app.js', remote],
    ['a WebSocket address', 'ws://example.com/socket', remote],
    ['an ftp address', 'ftp://example.com/app.js', remote],
    ['a relative address, which callers resolve first', 'lib/app.js', (address) => ({ refused: `${address} is not an address` })],
  ]);
  check(new AddressPolicy({ folder: at('site-link'), root: null }), [
    ['a page whose folder is named through a link', fileAt('site-link', 'lib', 'app.js'), () => served('site', 'lib', 'app.js')],
  ]);
});

describe('with --root, the page loads the files of that folder, at http(s) addresses too', () => {
  const page = fileAt('site', 'pages', 'page.html');
  check(new AddressPolicy({ folder: at('site', 'pages'), root: at('site') }), [
    ['a file of the root beyond the page\'s folder', fileAt('site', 'lib', 'app.js'), () => served('site', 'lib', 'app.js')],
    ['a root-relative address', new URL('/lib/app.js', page).href, () => served('site', 'lib', 'app.js')],
    ['a file: address outside the root, read as root-relative', fileAt('secret.txt'), () => served('site', at('secret.txt'))],
    ['a file: address of a link to a file outside, read as root-relative', fileAt('site', 'link-out.txt'),
      () => served('site', at('site', 'link-out.txt'))],
    ['an http address', 'http://example.com/lib/app.js', () => served('site', 'lib', 'app.js')],
    ['an https address with a port, a query and a fragment', 'https://example.com:8443/lib/app.js?v=2#top', () => served('site', 'lib', 'app.js')],
    ['an http address with escapes', 'http://example.com/lib/%61pp.js', () => served('site', 'lib', 'app.js')],
    ['an http address above the root, which stays at the root', 'http://example.com/../secret.txt', () => served('site', 'secret.txt')],
    ['escaped slashes and dots above the root, which stay at the root', 'http://example.com/lib%2f..%2f..%2fsecret.txt', () => served('site', 'secret.txt')],
    ['an http address through a link to a folder inside', 'http://example.com/linked-lib/app.js', () => served('site', 'lib', 'app.js')],
    ['a protocol-relative address of an http page', new URL('//cdn.example.com/lib/app.js', 'http://example.com/').href, () => served('site', 'lib', 'app.js')],
    ['a data: address', 'data:,text', () => ({ inline: true })],
  ]);
  check(new AddressPolicy({ folder: at('site', 'pages'), root: at('site') }), [
    ['an http address of a link to a file outside', 'http://example.com/link-out.txt', outOfRoot],
    ['an http address through a link to a folder outside', 'http://example.com/outside/key.txt', outOfRoot],
    ['an http address with an escaped NUL', 'http://example.com/app.js%00', outOfRoot],
    ['a file of another machine', 'file://server/share/app.js', otherMachine],
    ['a WebSocket address', 'wss://example.com/socket', remote],
  ]);
  check(new AddressPolicy({ folder: at('site', 'pages'), root: at('site-link') }), [
    ['a root named through a link', 'http://example.com/lib/app.js', () => served('site', 'lib', 'app.js')],
  ]);
  check(new AddressPolicy({ folder: at('site', 'pages'), root: path.parse(top).root }), [
    ['the file system\'s root as the root', fileAt('site', 'lib', 'app.js'), () => served('site', 'lib', 'app.js')],
  ]);
});
