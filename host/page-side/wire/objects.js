'use strict';
// The values that cross to the plug-in side and back. The page's functions
// and objects go as ids that the plug-in side holds with reference counts:
// the page side keeps each under its id until the plug-in side's last
// reference goes (Release). The plug-in's objects come back as ids that the
// page reaches through a wrapper, the same wrapper for the same id, so that
// a method read twice is the same function, as in Firefox.
const { Message, ObjectRef } = require('./protocol');

const FailedCall = 'Error calling method on NPObject!';
const FailedSet = 'Error setting property on NPObject!';

class Objects {
  // numbers: 'int32' (an integral number that fits is an Int32, as Firefox
  // passes it) or 'double' (every number a Double).
  constructor(window, realm, numbers) {
    this.window = window;
    this.realm = realm;
    this.numbers = numbers;
    this.channel = null;
    this.pageById = new Map();
    this.pageIds = new Map();
    this.nextPageId = 1;
    this.wrappers = new Map();
    this.wrapperIds = new Map();
    this.methods = new Map();
  }

  // A page value as it crosses. A BigInt or a Symbol has no NPVariant: the
  // page gets a TypeError, as a browser's conversion throws.
  toWire(value) {
    if (value === undefined || value === null || typeof value === 'boolean' || typeof value === 'string') return value;
    if (typeof value === 'number') return this.numbers === 'double' ? { double: value } : value;
    if (typeof value === 'bigint' || typeof value === 'symbol') {
      throw this.realm.error('TypeError', `a ${typeof value === 'bigint' ? 'BigInt' : 'Symbol'} cannot be passed to the plug-in`);
    }
    const plugin = this.wrapperIds.get(value);
    if (plugin !== undefined) return new ObjectRef('P', plugin);
    let id = this.pageIds.get(value);
    if (id === undefined) {
      id = this.nextPageId++;
      this.pageIds.set(value, id);
      this.pageById.set(id, value);
    }
    return new ObjectRef('G', id);
  }

  // A value from the plug-in side as the page sees it.
  fromWire(value) {
    if (!(value instanceof ObjectRef)) return value;
    if (value.side === 'G') return this.pageById.get(value.id);
    return this.wrapper(value.id);
  }

  release(id) {
    const value = this.pageById.get(id);
    this.pageById.delete(id);
    this.pageIds.delete(value);
  }

  fail(message) {
    throw this.realm.error('Error', message);
  }

  // The plug-in object's members, asked as Firefox asks them.
  hasMethod(id, name) { return this.channel.request(Message.HasMethod, [new ObjectRef('P', id), name])[0]; }
  hasProperty(id, name) { return this.channel.request(Message.HasProperty, [new ObjectRef('P', id), name])[0]; }

  getProperty(id, name) {
    const [answered, value] = this.channel.request(Message.GetProperty, [new ObjectRef('P', id), name]);
    if (!answered) this.fail(FailedCall);
    return this.fromWire(value);
  }

  setProperty(id, name, value) {
    const [answered] = this.channel.request(Message.SetProperty, [new ObjectRef('P', id), name, this.toWire(value)]);
    if (!answered) this.fail(FailedSet);
  }

  invoke(id, name, args) {
    const [answered, value] = this.channel.request(Message.Invoke,
      [new ObjectRef('P', id), name, ...args.map((arg) => this.toWire(arg))]);
    if (!answered) this.fail(FailedCall);
    return this.fromWire(value);
  }

  invokeDefault(id, args) {
    const [answered, value] = this.channel.request(Message.InvokeDefault,
      [new ObjectRef('P', id), ...args.map((arg) => this.toWire(arg))]);
    if (!answered) this.fail(FailedCall);
    return this.fromWire(value);
  }

  construct(id, args) {
    const [answered, value] = this.channel.request(Message.Construct,
      [new ObjectRef('P', id), ...args.map((arg) => this.toWire(arg))]);
    if (!answered) this.fail(FailedCall);
    return this.fromWire(value);
  }

  // The function of a method, the same each time it is read.
  method(id, name) {
    const key = `${id}:${name}`;
    let fn = this.methods.get(key);
    if (!fn) {
      fn = this.realm.fn(name, (...args) => this.invoke(id, name, args));
      this.methods.set(key, fn);
    }
    return fn;
  }

  // The page's view of a plug-in member: a method, a property, or nothing.
  member(id, name) {
    if (this.hasMethod(id, name)) return { found: true, value: this.method(id, name) };
    if (this.hasProperty(id, name)) return { found: true, value: this.getProperty(id, name) };
    return { found: false };
  }

  // A plug-in object outside an element: callable, as a browser presents it,
  // with the page's own properties on it when the plug-in has no such name.
  wrapper(id, label = 'HTMLEmbedElement') {
    let wrapper = this.wrappers.get(id);
    if (wrapper) return wrapper;
    const objects = this;
    const own = new Map();
    const shown = this.realm.fn('toString', () => `[object ${label}]`);
    wrapper = new Proxy(this.realm.target(), this.realm.traps({
      get(_, name) {
        if (typeof name === 'symbol') {
          if (name === Symbol.toPrimitive) return shown;
          if (name === Symbol.toStringTag) return label;
          return undefined;
        }
        if (own.has(name)) return own.get(name);
        const member = objects.member(id, name);
        if (member.found) return member.value;
        if (name === 'toString' || name === 'valueOf') return shown;
        return undefined;
      },
      set(_, name, value) {
        if (typeof name !== 'symbol' && !own.has(name) && objects.hasProperty(id, name)) objects.setProperty(id, name, value);
        else own.set(name, value);
        return true;
      },
      has(_, name) {
        if (typeof name === 'symbol') return false;
        return own.has(name) || objects.hasMethod(id, name) || objects.hasProperty(id, name) ||
          name === 'toString' || name === 'valueOf';
      },
      apply(_, __, args) { return objects.invokeDefault(id, args); },
      construct(_, args) { return objects.construct(id, args); },
    }));
    this.wrappers.set(id, wrapper);
    this.wrapperIds.set(wrapper, id);
    return wrapper;
  }

  // Answers the plug-in side's call of a page object: [answered, value].
  serve(code, values, report) {
    const [ref, ...rest] = values;
    const target = ref ? this.pageById.get(ref.id) : undefined;
    if (target === undefined) return [false, undefined];
    try {
      switch (code) {
        case Message.PageInvokeDefault:
          return [true, this.toWire(Reflect.apply(target, undefined, rest.map((v) => this.fromWire(v))))];
        case Message.PageInvoke: {
          const fn = target[rest[0]];
          return [true, this.toWire(Reflect.apply(fn, target, rest.slice(1).map((v) => this.fromWire(v))))];
        }
        case Message.PageHasMethod: return [typeof target[rest[0]] === 'function', undefined];
        case Message.PageHasProperty: return [rest[0] in Object(target), undefined];
        case Message.PageGetProperty: return [true, this.toWire(target[rest[0]])];
        case Message.PageSetProperty: target[rest[0]] = this.fromWire(rest[1]); return [true, undefined];
        default: return [false, undefined];
      }
    } catch (error) {
      // A callback that throws fails the plug-in's call; the page sees the
      // error as uncaught, as a browser reports it.
      report(error);
      return [false, undefined];
    }
  }
}

module.exports = { Objects, FailedCall, FailedSet };
