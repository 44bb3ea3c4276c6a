'use strict';
// The two forms of the output: a name or message of the page's, whatever
// its characters, stays one line of its own, and in TAP no text of the
// page's can make a line of the stream.
const { describe, test } = require('node:test');
const assert = require('node:assert');
const { PlainReporter, TapReporter } = require('../../host/page-side/run/reporters');

// The reporter's writing, as { 1: the standard output, 2: the standard error }.
function written(Form, tell) {
  const streams = { 1: '', 2: '' };
  tell(new Form((fd, text) => { streams[fd] += text; }));
  return streams;
}
const out = (Form, tell) => written(Form, tell)[1];

describe('a test\'s name is one line of its result', () => {
  // [name, the plain result, the TAP result]
  for (const [name, plain, tap] of [
    ['loads the timeline', 'ok - loads the timeline', 'ok 3 - loads the timeline'],
    ['two\nlines', 'ok - two\\nlines', 'ok 3 - two\\nlines'],
    ['two\r\nlines\r', 'ok - two\\r\\nlines\\r', 'ok 3 - two\\r\\nlines\\r'],
    ['a\ttab', 'ok - a\ttab', 'ok 3 - a\\ttab'],
    ['# TODO not a directive', 'ok - # TODO not a directive', 'ok 3 - \\# TODO not a directive'],
    ['a \\ backslash', 'ok - a \\ backslash', 'ok 3 - a \\\\ backslash'],
    ['\u0000\u0008\u000b\u001b[31m red \u007f', 'ok - \\x00\\x08\\x0b\\x1b[31m red \\x7f', 'ok 3 - \\x00\\x08\\x0b\\x1b[31m red \\x7f'],
    ['été, 日本, 😀', 'ok - été, 日本, 😀', 'ok 3 - été, 日本, 😀'],
    [42, 'ok - 42', 'ok 3 - 42'],
  ]) {
    test(JSON.stringify(name), () => {
      assert.strictEqual(out(PlainReporter, (r) => r.result(3, { name, failure: null })), `${plain}\n`);
      assert.strictEqual(out(TapReporter, (r) => r.result(3, { name, failure: null })), `${tap}\n`);
    });
  }
});

describe('a failure\'s reason and place are one line each', () => {
  // [failure, place, the plain result, the TAP block's lines]
  for (const [failure, place, plain, block] of [
    ['expected 2', '', 'FAILED - t: expected 2', ["  message: 'expected 2'"]],
    ['expected 2', 'page.html:3', 'FAILED - t: expected 2 (page.html:3)', ["  message: 'expected 2'", "  at: 'page.html:3'"]],
    ["it's 'quoted'", "it's.js:1", "FAILED - t: it's 'quoted' (it's.js:1)", ["  message: 'it''s ''quoted'''", "  at: 'it''s.js:1'"]],
    ['a\nb\r\nc\rd\n\ne', '', 'FAILED - t: a\\nb\\r\\nc\\rd\\n\\ne', ["  message: 'a b c d  e'"]],
    ['\u0001 \u001f \u007f\ttab', '', 'FAILED - t: \\x01 \\x1f \\x7f\ttab', ["  message: '\\x01 \\x1f \\x7f\ttab'"]],
    ['1 # TODO', '', 'FAILED - t: 1 # TODO', ["  message: '1 # TODO'"]],
    ['', '', 'FAILED - t: ', ["  message: 'failed'"]],
  ]) {
    test(JSON.stringify(failure), () => {
      assert.strictEqual(out(PlainReporter, (r) => r.result(1, { name: 't', failure, place })), `${plain}\n`);
      assert.strictEqual(out(TapReporter, (r) => r.result(1, { name: 't', failure, place })),
        ['not ok 1 - t', '  ---', ...block, '  ...', ''].join('\n'));
    });
  }

  test('each of the uncaught errors a result lists, in TAP', () => {
    const errors = [{ text: "one's\nerror", place: 'a.js:1' }, { text: 'two', place: '' }];
    assert.strictEqual(out(TapReporter, (r) => r.result(1, { name: 'no error was left uncaught', failure: '2 errors were left uncaught', errors })), [
      'not ok 1 - no error was left uncaught', '  ---', "  message: '2 errors were left uncaught'", '  errors:',
      "    - message: 'one''s error'", "      at: 'a.js:1'", "    - message: 'two'", '  ...', ''].join('\n'));
  });
});

describe('the host\'s and the console\'s lines', () => {
  // [text, as the plain form prints it, as TAP prints it]
  for (const [text, plain, tap] of [
    ['a line', 'a line\n', '# a line\n'],
    ['', '\n', '# \n'],
    ['two\nlines', 'two\nlines\n', '# two\n# lines\n'],
    ['x\r\nok 1 - forged\rnot ok 2\n1..2', 'x\r\nok 1 - forged\rnot ok 2\n1..2\n', '# x\n# ok 1 - forged\n# not ok 2\n# 1..2\n'],
    ['ends in a line break\n', 'ends in a line break\n\n', '# ends in a line break\n# \n'],
  ]) {
    test(JSON.stringify(text), () => {
      assert.strictEqual(out(PlainReporter, (r) => r.console(text)), plain);
      assert.strictEqual(out(TapReporter, (r) => r.console(text)), tap);
      assert.strictEqual(out(PlainReporter, (r) => r.host(text)), `host: ${plain}`);
      assert.strictEqual(out(TapReporter, (r) => r.host(text)), `# host: ${tap.slice(2)}`);
    });
  }

  for (const Form of [PlainReporter, TapReporter]) {
    test(`problems go to the standard error as they are, ended by a line break, in ${Form.name}`, () => {
      assert.deepStrictEqual(written(Form, (r) => { r.problem('one'); r.problem('two\n'); r.problem('x\ny'); }), { 1: '', 2: 'one\ntwo\nx\ny\n' });
    });
  }
});

describe('the closing', () => {
  const checks = [
    { name: 'no error was left uncaught', failure: null },
    { name: 'the plug-in gave back everything it was given', failure: 'a block of 8 bytes' },
    { name: 'the run ended within its time limit', failure: 'it took long', place: 'p.html:2' },
  ];
  for (const [what, Form, number, count, printed] of [
    ['in TAP, the run\'s checks follow its tests, then the plan and the count', TapReporter, 2, '2 passed, 0 failed', [
      'ok 3 - no error was left uncaught',
      'not ok 4 - the plug-in gave back everything it was given', '  ---', "  message: 'a block of 8 bytes'", '  ...',
      'not ok 5 - the run ended within its time limit', '  ---', "  message: 'it took long'", "  at: 'p.html:2'", '  ...',
      '1..5', '# 2 passed, 0 failed', '']],
    ['in TAP, a run of no test has its plan and no count', TapReporter, 0, '', [
      'ok 1 - no error was left uncaught',
      'not ok 2 - the plug-in gave back everything it was given', '  ---', "  message: 'a block of 8 bytes'", '  ...',
      'not ok 3 - the run ended within its time limit', '  ---', "  message: 'it took long'", "  at: 'p.html:2'", '  ...',
      '1..3', '']],
    ['plain, the count alone', PlainReporter, 2, '2 passed, 0 failed', ['2 passed, 0 failed', '']],
    ['plain, nothing for a run of no test', PlainReporter, 0, '', ['']],
  ]) {
    test(what, () => assert.strictEqual(out(Form, (r) => r.close(number, checks, count)), printed.join('\n')));
  }
});
