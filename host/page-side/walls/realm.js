'use strict';
// Everything the host hands the page is made in the page's own realm: its
// functions, objects, arrays and errors come from the window's context, so
// that every constructor, prototype and thrown error the page can reach
// leads to the page's own Function and Object, never to Node's (whose
// Function compiles code with `process` and `require` in reach). The host's
// side of each function is a Node function that the page-made one closes
// over and only calls; what it throws or returns is checked on the way out.

// Evaluated once in the window's context, before any of the page's code
// runs, so that what it captures is the page realm's own.
const Maker = `(function () {
  'use strict';
  const hasOwn = Object.prototype.hasOwnProperty;
  return {
    // A function of the page's realm that calls host(this, args). A method
    // as browsers give them: no prototype, not a constructor.
    method(name, host) {
      return { [name](...args) { return host(this, args); } }[name];
    },
    // A function of the page's realm to stand as a Proxy's target.
    target() {
      return function () {};
    },
    // The host's conversions and reads of the page's values, made in the
    // page's realm as a browser's own functions make them there: what they
    // throw (a Symbol as a text, a revoked Proxy read) is the page's own.
    read: {
      text(value) { return \`\${value}\`; },
      number(value) { return +value; },
      member(object, key) { return object[key]; },
      isInstance(value, type) { return value instanceof type; },
      hasOwn(object, key) { return hasOwn.call(object, key); },
      apply: Reflect.apply,
      isArray: Array.isArray,
      prototypeOf: Object.getPrototypeOf,
      keys: Object.keys,
      String,
    },
  };
})()`;

// An error the host's own code means for the page, as a browser's refusal:
// the page gets one of its own realm with the same message.
class PageFacingError extends Error {}

class PageRealm {
  constructor(window) {
    this.window = window;
    this.maker = window.eval(`${Maker}\n//# sourceURL=${__filename}`);
    // The host's code converts and reads the page's values through these
    // where that could throw: an error of Node's realm is the host's fault.
    this.read = this.maker.read;
    // The page may replace its globals later; the host keeps the originals.
    this.Object = window.Object;
    this.Array = window.Array;
    this.Promise = window.Promise;
    this.errors = {};
    for (const name of ['Error', 'TypeError', 'RangeError', 'SyntaxError', 'EvalError']) this.errors[name] = window[name];
    this.defineProperty = window.Object.defineProperty;
    this.create = window.Object.create;
    this.eval = window.eval;
    this.onHostFault = null;
  }

  // A page-realm error of the page's own kind of that name.
  error(name, message) {
    return new this.errors[name](message);
  }

  // What a host function throws or returns as the page may see it: an
  // error of Node's realm (a fault of the host's own) becomes the page's.
  contained(thrown) {
    if (thrown instanceof PageFacingError) return this.error('Error', thrown.message);
    if (thrown instanceof Error) {
      if (this.onHostFault) this.onHostFault(thrown);
      return this.error('Error', `the page host failed: ${thrown.message}`);
    }
    return thrown;
  }

  outgoing(value) {
    if ((typeof value === 'object' && value !== null) || typeof value === 'function') {
      // An object of Node's realm is an instance of Node's Object; the
      // page's are not.
      if (value instanceof Object) throw new Error(`it was about to hand the page an object of its own (${Object.prototype.toString.call(value)})`);
    }
    return value;
  }

  // A page value converted as a browser's own functions convert it, to a
  // text or a number: what the conversion throws is the page's, as it
  // would be there (a Symbol, a BigInt as a number, an object that has no
  // primitive value).
  string(value) { return this.read.text(value); }

  number(value) { return this.read.number(value); }

  // Runs a host function for the page: its value, or the page-realm error.
  guarded(fn) {
    try {
      return this.outgoing(fn());
    } catch (thrown) {
      throw this.contained(thrown);
    }
  }

  // A page-realm function named `name` whose body is impl(...args), with
  // `this` the page's receiver.
  fn(name, impl) {
    const realm = this;
    return this.maker.method(String(name), (self, args) => realm.guarded(() => impl.apply(self, args)));
  }

  // A page-realm object with these properties; functions among the values
  // become page-realm functions of their key's name.
  object(properties = {}, prototype) {
    const made = prototype === undefined ? new this.Object() : this.create(prototype);
    for (const key of Object.keys(properties)) {
      const value = properties[key];
      this.defineProperty(made, key, {
        value: typeof value === 'function' ? this.fn(key, value) : this.outgoing(value),
        writable: true, enumerable: true, configurable: true,
      });
    }
    return made;
  }

  // A page-realm array of these (page-safe) values.
  array(values) {
    const made = new this.Array();
    values.forEach((value, i) => this.defineProperty(made, i, {
      value: this.outgoing(value), writable: true, enumerable: true, configurable: true,
    }));
    return made;
  }

  // A read-only accessor of a page-realm object, its getter page-made.
  getter(target, name, get) {
    this.defineProperty(target, name, { get: this.fn(`get ${name}`, get), enumerable: true, configurable: true });
  }

  // Handlers of a Proxy the page reaches: each trap runs guarded, so that
  // nothing the host's trap code throws is of Node's realm.
  traps(handler) {
    const guardedHandler = {};
    for (const name of Object.keys(handler)) {
      const trap = handler[name];
      guardedHandler[name] = (...args) => {
        try {
          return trap(...args);
        } catch (thrown) {
          throw this.contained(thrown);
        }
      };
    }
    return guardedHandler;
  }

  // A page-realm function to stand as a Proxy's target, so that what the
  // page reads of the Proxy itself (its prototype, its descriptors) is the
  // page's.
  target() {
    return this.maker.target();
  }

  // The source of a file written to run in the page's realm, evaluated
  // there before the page's own code, under the file's name so that its
  // frames read as the host's: its value.
  evaluate(source, file) {
    return this.eval(`${source}\n//# sourceURL=${file}`);
  }
}

module.exports = { PageRealm, PageFacingError };
