'use strict';
// The page's console, printing values as browsers' consoles show them:
// elements as their start tags, Map(1) {"a" => 1}, Set(2) {1, 2}, arrays,
// objects with their own fields (and [Circular] where one holds itself),
// functions as `function name()`, a plug-in's object by its kind. The host
// reads the page's values only through their own data fields, never
// calling a getter, a toString or a Proxy's traps, and hands the page back
// nothing but texts.
const util = require('util');
const idlUtils = require('../walls/libraries').jsdomInternal('utils');
const { pageFrames } = require('../run/places');

const Depth = 3;
const Items = 100;

const getter = (object, name) => Object.getOwnPropertyDescriptor(object, name).get;
const quote = (text) => JSON.stringify(text);
const key = (name) => (typeof name === 'symbol' ? `[${String(name)}]` : (/^[A-Za-z_$][\w$]*$/.test(name) ? name : quote(name)));

// What the host knows of values that are not the page's own: the plug-in
// objects' labels.
class Shown {
  constructor(labelOf) {
    this.labelOf = labelOf;
  }

  // A value inside another (a text in quotes).
  value(value, depth, seen) {
    switch (typeof value) {
      case 'string': return quote(value);
      case 'number': return Object.is(value, -0) ? '-0' : String(value);
      case 'bigint': return `${value}n`;
      case 'symbol': return String(value);
      case 'undefined': return 'undefined';
      case 'boolean': return String(value);
      default: break;
    }
    if (value === null) return 'null';
    const label = this.labelOf(value);
    if (label) return label;
    if (util.types.isProxy(value)) return typeof value === 'function' ? 'function Proxy()' : 'Proxy {}';
    if (typeof value === 'function') return Shown.function(value);
    const node = Shown.node(value);
    if (node) return node;
    if (seen.includes(value)) return '[Circular]';
    return this.object(value, depth, [...seen, value]);
  }

  static function(fn) {
    let source = '';
    try {
      source = Function.prototype.toString.call(fn);
    } catch {
      // a function of no source
    }
    const own = Object.getOwnPropertyDescriptor(fn, 'name');
    const name = own && typeof own.value === 'string' ? own.value : '';
    return /^class\b/.test(source) ? `class ${name || '(anonymous)'}` : `function ${name}()`;
  }

  // A node of the page's document, read from jsdom's own state: an
  // element's start tag, a text in quotes, a document by its name.
  static node(value) {
    const own = Object.getOwnPropertyDescriptor(value, idlUtils.implSymbol);
    const impl = own && own.value;
    if (!impl || typeof impl.nodeType !== 'number') return '';
    if (impl.nodeType === 1) {
      const attributes = impl._attributeList.map((attribute) => ` ${attribute._qualifiedName}="${attribute._value}"`).join('');
      return `<${impl._qualifiedName || impl._localName}${attributes}>`;
    }
    if (impl.nodeType === 3) return `#text ${quote(impl._data)}`;
    if (impl.nodeType === 8) return `<!--${impl._data}-->`;
    return impl.nodeName;
  }

  // The name an object's prototype gives it, from its own constructor
  // field; '' for a plain object.
  static kind(value) {
    const proto = Object.getPrototypeOf(value);
    if (proto === null) return '[Object: null prototype]';
    const own = Object.getOwnPropertyDescriptor(proto, 'constructor');
    const constructor = own && own.value;
    if (typeof constructor !== 'function') return '';
    const name = Object.getOwnPropertyDescriptor(constructor, 'name');
    const text = name && typeof name.value === 'string' ? name.value : '';
    return text === 'Object' ? '' : text;
  }

  // Its own fields: data fields as values, accessors by their kind.
  fields(value, depth, seen, skip = () => false) {
    const parts = [];
    for (const name of Reflect.ownKeys(value)) {
      const field = Object.getOwnPropertyDescriptor(value, name);
      if (!field || !field.enumerable || skip(name)) continue;
      if (parts.length === Items) {
        parts.push('...');
        break;
      }
      let shown;
      if ('value' in field) shown = this.value(field.value, depth + 1, seen);
      else shown = field.get && field.set ? '[Getter/Setter]' : (field.get ? '[Getter]' : '[Setter]');
      parts.push(`${key(name)}: ${shown}`);
    }
    return parts;
  }

  object(value, depth, seen) {
    const types = util.types;
    if (types.isDate(value)) {
      const time = Date.prototype.getTime.call(value);
      return Number.isNaN(time) ? 'Invalid Date' : Date.prototype.toISOString.call(value);
    }
    if (types.isRegExp(value)) return Shown.regExp(value);
    if (types.isNativeError(value)) return Shown.error(value);
    if (types.isPromise(value)) return 'Promise {}';
    const kind = Shown.kind(value);
    const deep = depth >= Depth;
    if (Array.isArray(value)) {
      if (deep) return '[Array]';
      const items = [];
      const { length } = value;
      for (let i = 0; i < Math.min(length, Items); i++) {
        const field = Object.getOwnPropertyDescriptor(value, i);
        items.push(field && 'value' in field ? this.value(field.value, depth + 1, seen) : (field ? '[Getter]' : '<empty>'));
      }
      if (length > Items) items.push(`... ${length - Items} more`);
      const extra = this.fields(value, depth, seen, (name) => typeof name === 'string' && /^\d+$/.test(name));
      return `${kind && kind !== 'Array' ? `${kind}(${length}) ` : ''}[${[...items, ...extra].join(', ')}]`;
    }
    if (types.isMap(value)) {
      const size = getter(Map.prototype, 'size').call(value);
      if (deep) return `Map(${size}) {...}`;
      const entries = [];
      for (const [name, item] of Map.prototype.entries.call(value)) {
        if (entries.length === Items) { entries.push('...'); break; }
        entries.push(`${this.value(name, depth + 1, seen)} => ${this.value(item, depth + 1, seen)}`);
      }
      return `Map(${size}) {${entries.join(', ')}}`;
    }
    if (types.isSet(value)) {
      const size = getter(Set.prototype, 'size').call(value);
      if (deep) return `Set(${size}) {...}`;
      const items = [];
      for (const item of Set.prototype.values.call(value)) {
        if (items.length === Items) { items.push('...'); break; }
        items.push(this.value(item, depth + 1, seen));
      }
      return `Set(${size}) {${items.join(', ')}}`;
    }
    if (deep) return kind ? `${kind} {...}` : '{...}';
    const fields = this.fields(value, depth, seen);
    return `${kind ? `${kind} ` : ''}{${fields.join(', ')}}`;
  }

  static regExp(value) {
    const source = getter(RegExp.prototype, 'source').call(value);
    const flags = getter(RegExp.prototype, 'flags').call(value);
    return `/${source}/${flags}`;
  }

  static error(value) {
    const data = (name) => {
      for (let at = value; at !== null; at = Object.getPrototypeOf(at)) {
        const field = Object.getOwnPropertyDescriptor(at, name);
        if (field) return 'value' in field && typeof field.value === 'string' ? field.value : '';
      }
      return '';
    };
    const name = data('name') || 'Error';
    const message = data('message');
    return message ? `${name}: ${message}` : name;
  }
}

// One argument as the console prints it: a text as it is, anything else as
// shown above. Nothing the host's own code throws reaches the page.
function textWith(shown, value) {
  if (typeof value === 'string') return value;
  try {
    return shown.value(value, 0, []);
  } catch {
    return typeof value === 'function' ? 'function ()' : '{}';
  }
}

// The console's format directives in a first text: %s, %d, %i, %f, %o, %O,
// %c (a style, which a text console drops) and %%.
function line(shown, values) {
  if (typeof values[0] !== 'string' || !values[0].includes('%')) return values.map((value) => textWith(shown, value)).join(' ');
  const rest = values.slice(1);
  const first = values[0].replace(/%([sdifoOc%])/g, (whole, directive) => {
    if (directive === '%') return '%';
    if (rest.length === 0) return whole;
    const value = rest.shift();
    switch (directive) {
      case 's': return typeof value === 'string' ? value : textWith(shown, value);
      case 'd': case 'i': return typeof value === 'number' ? String(Math.trunc(value)) : 'NaN';
      case 'f': return typeof value === 'number' ? String(value) : 'NaN';
      case 'c': return '';
      default: return textWith(shown, value);
    }
  });
  return [first, ...rest.map((value) => textWith(shown, value))].join(' ');
}

// A table of rows as a text console draws it: an index column, then a
// column for each field of the rows (or the given ones), then a Values column
// for rows that are not objects.
function table(shown, data, columns) {
  const cell = (value) => (typeof value === 'string' ? quote(value) : textWith(shown, value));
  const rows = [];
  const fields = [];
  let values = false;
  const entries = util.types.isMap(data) ? [...Map.prototype.entries.call(data)]
    : Reflect.ownKeys(data).filter((name) => typeof name === 'string' && Object.getOwnPropertyDescriptor(data, name).enumerable)
      .map((name) => [name, Object.getOwnPropertyDescriptor(data, name).value]);
  for (const [index, row] of entries) {
    const cells = { '(index)': typeof index === 'string' ? index : textWith(shown, index) };
    if (((typeof row === 'object' && row !== null) || typeof row === 'function') && !util.types.isProxy(row)) {
      for (const name of Reflect.ownKeys(row)) {
        const field = Object.getOwnPropertyDescriptor(row, name);
        if (typeof name !== 'string' || !field.enumerable || (columns && !columns.includes(name))) continue;
        if (!fields.includes(name)) fields.push(name);
        cells[name] = 'value' in field ? cell(field.value) : '[Getter]';
      }
    } else {
      values = true;
      cells.Values = cell(row);
    }
    rows.push(cells);
  }
  const heads = ['(index)', ...(columns || fields), ...(values ? ['Values'] : [])];
  const widths = heads.map((head) => Math.max(head.length, ...rows.map((row) => (row[head] || '').length)) + 2);
  const rule = (left, middle, right) => `${left}${widths.map((width) => '─'.repeat(width)).join(middle)}${right}`;
  const line = (cells) => `│${cells.map((text, i) => ` ${text.padEnd(widths[i] - 1)}`).join('│')}│`;
  return [rule('┌', '┬', '┐'), line(heads), rule('├', '┼', '┤'),
    ...rows.map((row) => line(heads.map((head) => row[head] || ''))), rule('└', '┴', '┘')].join('\n');
}

// labelOf(value): the text of a value that is the host's own (a plug-in
// object), or ''. now(): the page's clock, in milliseconds.
function install(window, realm, output, labelOf = () => '', now = () => Date.now()) {
  const shown = new Shown(labelOf);
  const print = (values) => line(shown, values);
  // Lines inside console.group()s are indented, two spaces a group.
  let indent = '';
  const indented = (text) => text.split('\n').map((part) => indent + part).join('\n');
  const info = (text) => output.console(indented(text));
  const problem = (text) => output.problem(indented(text));
  const label = (value) => (value === undefined ? 'default' : realm.string(value));
  const timers = new Map();
  const counts = new Map();
  const elapsed = (name) => `${name}: ${now() - timers.get(name)} ms`;
  const console = realm.object({
    log: (...values) => info(print(values)),
    info: (...values) => info(print(values)),
    debug: (...values) => info(print(values)),
    dirxml: (...values) => info(print(values)),
    dir: (value) => info(typeof value === 'string' ? value : textWith(shown, value)),
    warn: (...values) => problem(print(values)),
    error: (...values) => problem(print(values)),
    assert: (condition, ...values) => {
      if (condition) return;
      problem(`Assertion failed${values.length ? `: ${print(values)}` : ': console.assert'}`);
    },
    trace: (...values) => {
      const frames = pageFrames(new Error().stack).map((frame) => `    ${frame}`);
      info([values.length ? print(values) : 'console.trace', ...frames].join('\n'));
    },
    table: (data, columns) => {
      if (((typeof data !== 'object' || data === null) && typeof data !== 'function') || util.types.isProxy(data)) {
        info(print([data]));
        return;
      }
      const names = Array.isArray(columns) ? Array.from(columns, (name) => realm.string(name)) : undefined;
      info(table(shown, data, names));
    },
    group: (...values) => {
      info(values.length ? print(values) : 'console.group');
      indent += '  ';
    },
    groupCollapsed: (...values) => {
      info(values.length ? print(values) : 'console.groupCollapsed');
      indent += '  ';
    },
    groupEnd: () => { indent = indent.slice(2); },
    time: (name) => {
      const key = label(name);
      if (timers.has(key)) problem(`Timer '${key}' already exists`);
      else timers.set(key, now());
    },
    timeLog: (name, ...values) => {
      const key = label(name);
      if (!timers.has(key)) problem(`Timer '${key}' does not exist`);
      else info([elapsed(key), ...(values.length ? [print(values)] : [])].join(' '));
    },
    timeEnd: (name) => {
      const key = label(name);
      if (!timers.has(key)) {
        problem(`Timer '${key}' does not exist`);
        return;
      }
      info(elapsed(key));
      timers.delete(key);
    },
    count: (name) => {
      const key = label(name);
      counts.set(key, (counts.get(key) || 0) + 1);
      info(`${key}: ${counts.get(key)}`);
    },
    countReset: (name) => {
      const key = label(name);
      if (!counts.has(key)) problem(`Count for '${key}' does not exist`);
      else counts.set(key, 0);
    },
  });
  Object.defineProperty(window, 'console', { value: console, configurable: true, writable: true });
}

const plainShown = new Shown(() => '');

// A value as the console shows it, for the host's other messages.
function text(value) {
  return textWith(plainShown, value);
}

module.exports = { install, text };
