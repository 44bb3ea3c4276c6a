'use strict';
// The messages of host/protocol/Messages.def, which the plug-in side's C++
// includes, and the framing of their values: a 32-bit length, the code, then
// each value as a tag and its data, little-endian.
const { Buffer } = require('buffer');
const fs = require('fs');
const path = require('path');

const definitions = fs.readFileSync(path.join(__dirname, '..', '..', 'protocol', 'Messages.def'), 'utf8');
const Message = {};
for (const [, name, code] of definitions.matchAll(/^MESSAGE\((\w+), (\d+),/gm)) Message[name] = Number(code);

// A value on the wire: objects by their side and id.
class ObjectRef {
  constructor(side, id) {
    this.side = side; // 'P' the plug-in's, 'G' the page's
    this.id = id;
  }
}

// Numbers go as the caller says: { int: n } an Int32, { double: n } a Double;
// a plain number is an Int32 when it is integral and fits, else a Double.
function encode(code, values) {
  const parts = [];
  let size = 1;
  const push = (buffer) => {
    parts.push(buffer);
    size += buffer.length;
  };
  for (const value of values) {
    if (value === undefined) {
      push(Buffer.from('V'));
    } else if (value === null) {
      push(Buffer.from('N'));
    } else if (typeof value === 'boolean') {
      push(Buffer.from([0x42, value ? 1 : 0]));
    } else if (typeof value === 'string') {
      const text = Buffer.from(value, 'utf8');
      const head = Buffer.alloc(5);
      head.write('S', 0);
      head.writeUInt32LE(text.length, 1);
      push(head);
      push(text);
    } else if (value instanceof ObjectRef) {
      const buffer = Buffer.alloc(5);
      buffer.write(value.side, 0);
      buffer.writeUInt32LE(value.id, 1);
      push(buffer);
    } else {
      const number = typeof value === 'number' ? value : value.int !== undefined ? value.int : value.double;
      const asInt = typeof value === 'number' ? Number.isInteger(number) && number >= -2147483648 &&
        number <= 2147483647 && !Object.is(number, -0) : value.int !== undefined;
      if (asInt) {
        const buffer = Buffer.alloc(5);
        buffer.write('I', 0);
        buffer.writeInt32LE(number, 1);
        push(buffer);
      } else {
        const buffer = Buffer.alloc(9);
        buffer.write('D', 0);
        buffer.writeDoubleLE(number, 1);
        push(buffer);
      }
    }
  }
  const head = Buffer.alloc(5);
  head.writeUInt32LE(size, 0);
  head[4] = code;
  return Buffer.concat([head, ...parts], size + 4);
}

// The frame's bytes after its length: { code, values }.
function decode(bytes) {
  const values = [];
  let at = 1;
  while (at < bytes.length) {
    const tag = String.fromCharCode(bytes[at++]);
    switch (tag) {
      case 'V': values.push(undefined); break;
      case 'N': values.push(null); break;
      case 'B': values.push(bytes[at++] !== 0); break;
      case 'I': values.push(bytes.readInt32LE(at)); at += 4; break;
      case 'D': values.push(bytes.readDoubleLE(at)); at += 8; break;
      case 'S': {
        const length = bytes.readUInt32LE(at);
        at += 4;
        values.push(bytes.toString('utf8', at, at + length));
        at += length;
        break;
      }
      case 'P':
      case 'G': values.push(new ObjectRef(tag, bytes.readUInt32LE(at))); at += 4; break;
      default: throw new Error(`a malformed frame from the plug-in side (tag ${bytes[at - 1]})`);
    }
  }
  return { code: bytes[0], values };
}

module.exports = { Message, ObjectRef, encode, decode };
