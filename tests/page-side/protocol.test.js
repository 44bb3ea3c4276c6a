'use strict';
// The frames between the page side and the plug-in side: their bytes, which
// the plug-in side's C++ reads, and every value kind through encode and
// decode.
const { describe, test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { Message, ObjectRef, encode, decode } = require('../../host/page-side/wire/protocol');

// decode takes the frame after its length.
const roundTrip = (values) => decode(encode(9, values).subarray(4));

describe('a frame is its length, its code and its values, little-endian', () => {
  for (const [what, values, hex] of [
    ['no value', [], '01000000 09'],
    ['void', [undefined], '02000000 09 56'],
    ['null', [null], '02000000 09 4e'],
    ['true and false', [true, false], '05000000 09 4201 4200'],
    ['an Int32', [0x01020304], '06000000 09 49 04030201'],
    ['a negative Int32', [-2], '06000000 09 49 feffffff'],
    ['a Double', [1.5], '0a000000 09 44 000000000000f83f'],
    ['a text of its UTF-8 bytes', ['aé'], '09000000 09 53 03000000 61c3a9'],
    ['a plug-in object', [new ObjectRef('P', 0x0a0b)], '06000000 09 50 0b0a0000'],
    ['a page object', [new ObjectRef('G', 7)], '06000000 09 47 07000000'],
  ]) {
    test(what, () => assert.strictEqual(encode(9, values).toString('hex'), hex.replace(/ /g, '')));
  }
});

describe('a number goes as an Int32 when it is integral and fits, else as a Double, unless the caller says', () => {
  for (const [what, value, tag, back] of [
    ['zero', 0, 'I', 0],
    ['the largest Int32', 2147483647, 'I', 2147483647],
    ['the smallest Int32', -2147483648, 'I', -2147483648],
    ['one past the largest Int32', 2147483648, 'D', 2147483648],
    ['one past the smallest Int32', -2147483649, 'D', -2147483649],
    ['-0, which keeps its sign', -0, 'D', -0],
    ['a fraction', 0.1, 'D', 0.1],
    ['2^53', 2 ** 53, 'D', 2 ** 53],
    ['the largest Double', Number.MAX_VALUE, 'D', Number.MAX_VALUE],
    ['the smallest Double, subnormal', Number.MIN_VALUE, 'D', Number.MIN_VALUE],
    ['Infinity', Infinity, 'D', Infinity],
    ['-Infinity', -Infinity, 'D', -Infinity],
    ['NaN', NaN, 'D', NaN],
    ['an integral number asked for as a Double', { double: 5 }, 'D', 5],
    ['-0 asked for as a Double', { double: -0 }, 'D', -0],
    ['a number asked for as an Int32', { int: -7 }, 'I', -7],
    ['the largest Int32 asked for as an Int32', { int: 2147483647 }, 'I', 2147483647],
  ]) {
    test(what, () => {
      const frame = encode(9, [value]);
      assert.strictEqual(String.fromCharCode(frame[5]), tag);
      const { values } = decode(frame.subarray(4));
      assert.ok(Object.is(values[0], back), `${values[0]} is not ${back}`);
    });
  }
});

describe('every kind of value comes back as it went', () => {
  for (const [what, value] of [
    ['void', undefined],
    ['null', null],
    ['true', true],
    ['false', false],
    ['an empty text', ''],
    ['a text of two-byte characters', 'été'],
    ['a text of three-byte characters', '日本語'],
    ['a text of four-byte characters', '😀𝄞'],
    ['a text with a NUL and line breaks', 'a\0b\r\nc'],
    ['a long text', 'x'.repeat(70000)],
    ['a plug-in object of id 0', new ObjectRef('P', 0)],
    ['a page object of the largest id', new ObjectRef('G', 0xffffffff)],
  ]) {
    test(what, () => assert.deepStrictEqual(roundTrip([value]), { code: 9, values: [value] }));
  }

  test('values of every kind in one frame, in order', () => {
    const values = [undefined, 'α', null, 3, true, new ObjectRef('P', 1), 2.5, '', false, new ObjectRef('G', 2)];
    assert.deepStrictEqual(roundTrip(values), { code: 9, values });
  });

  test('the length counts the frame\'s bytes after it', () => {
    const frame = encode(9, ['日本', 1, 1.5, new ObjectRef('G', 1)]);
    assert.strictEqual(frame.readUInt32LE(0), frame.length - 4);
  });
});

describe('a frame of an unknown tag is refused', () => {
  test('with the tag in the message', () => {
    assert.throws(() => decode(Buffer.from([9, 0x58])), { message: 'a malformed frame from the plug-in side (tag 88)' });
  });
});

describe('the messages are those of Messages.def', () => {
  const definitions = fs.readFileSync(path.join(__dirname, '..', '..', 'host', 'protocol', 'Messages.def'), 'utf8');
  const names = [...definitions.matchAll(/^\s*MESSAGE\s*\(\s*(\w+)/gm)].map(([, name]) => name);

  test('each line is read', () => assert.deepStrictEqual(Object.keys(Message), names));
  test('each with a code of its own that fits the frame\'s byte', () => {
    const codes = Object.values(Message);
    assert.strictEqual(new Set(codes).size, codes.length);
    for (const code of codes) assert.ok(Number.isInteger(code) && code >= 0 && code <= 255, `code ${code}`);
  });
});
