// npmorvane.js: the plug-in's page API in today's browsers, served by
// npmorvane-bridge on 127.0.0.1. A page loads it with one line, before the
// code that looks for the plug-in:
//   <script src="http://127.0.0.1:47810/npmorvane.js"></script>
// From then on navigator.plugins and navigator.mimeTypes list the plug-ins
// the bridge found, every <embed> or <object> of the plug-in's type (from
// the markup, appendChild, innerHTML or document.write) is an embedding of
// the plug-in in the bridge, and the plug-in's members are the element's,
// as synchronous calls. The plug-in's calls of the page's callbacks arrive
// over a WebSocket, in order, after the call that caused them.
(function () {
  'use strict';
  if (window.npmorvane) return;
  var CallError = 'Error calling method on NPObject!';
  var SetError = 'Error setting property on NPObject!';
  // Loaded by the page, the script finds the bridge at its own address; run
  // by the browser extension, at the bridge's default one.
  var source = new URL(document.currentScript && document.currentScript.src ? document.currentScript.src
    : 'http://127.0.0.1:47810/npmorvane.js');
  var api = source.origin + '/npmorvane/api';

  // One synchronous request: [status, answer]; [0, null] when the bridge
  // could not be reached.
  function request(body) {
    var xhr = new XMLHttpRequest();
    try {
      xhr.open('POST', api, false);
      // A text body: a simple request, with no preflight before each call.
      xhr.send(JSON.stringify(body));
    } catch (e) {
      return [0, null];
    }
    var answer = null;
    try {
      answer = JSON.parse(xhr.responseText);
    } catch (e) { /* a refusal without a body */ }
    return [xhr.status, answer];
  }

  var opened = request({ op: 'page' });
  if (opened[0] !== 200) {
    console.error('npmorvane: the bridge at ' + source.origin + ' did not serve this page (' +
      (opened[0] ? 'status ' + opened[0] : 'refused, or not reachable') + ')');
    return;
  }
  var session = opened[1];
  var token = session.page;
  var mimeType = session.type;

  // npmorvane-view.js

  // The page's functions the plug-in holds, by number; a number is never
  // used again, so a late call of a forgotten one finds nothing.
  var functions = new Map();
  var functionIds = new Map();
  var nextFunction = 1;
  var wrappers = new Map();
  var wrapperIds = new WeakMap();

  var socket = new WebSocket('ws://' + source.host + '/npmorvane/events');
  socket.onopen = function () { socket.send(token); };
  socket.onmessage = function (event) {
    var message = JSON.parse(event.data);
    if (message.forget) {
      var forgotten = functions.get(message.forget);
      functions.delete(message.forget);
      if (forgotten) functionIds.delete(forgotten);
      return;
    }
    var callback = functions.get(message.call);
    // What the callback throws is the page's uncaught error, as in a browser.
    if (callback) callback.apply(undefined, message.args.map(fromBridge));
  };

  // A value as the plug-in receives it, as Firefox passes it: an integral
  // number that fits 32 bits is an Int32, any other a Double.
  function toBridge(value) {
    switch (typeof value) {
      case 'undefined': return ['v'];
      case 'boolean': return ['b', value];
      case 'number':
        if (Number.isInteger(value) && value >= -2147483648 && value <= 2147483647 && !Object.is(value, -0)) {
          return ['i', value];
        }
        return ['d', Object.is(value, -0) ? '-0' : String(value)];
      case 'string':
        return ['s', value.toWellFormed ? value.toWellFormed()
          : value.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
            function (all, before) { return (before || '') + '\uFFFD'; })];
      case 'object':
      case 'function':
        if (value === null) return ['n'];
        if (wrapperIds.has(value)) return ['o', wrapperIds.get(value)];
        var id = functionIds.get(value);
        if (!id) {
          id = nextFunction++;
          functionIds.set(value, id);
          functions.set(id, value);
        }
        return ['f', id];
      default:
        return ['v'];
    }
  }

  function fromBridge(value) {
    switch (value[0]) {
      case 'n': return null;
      case 'b': case 'i': case 's': return value[1];
      case 'd': return Number(value[1]);
      case 'f': return functions.has(value[1]) ? functions.get(value[1]) : null;
      case 'o': return wrapperOf(value[1]);
      default: return undefined;
    }
  }

  function call(operation, fields, error) {
    fields.op = operation;
    fields.page = token;
    var answer = request(fields);
    if (answer[0] !== 200 || !answer[1].ok) throw new Error(error || CallError);
    return fromBridge(answer[1].value);
  }

  // What the page reaches of one object of the plug-in: whether it has a
  // name (asked once; the plug-in's members do not change), and each
  // method as one function, so that a method read twice is the same.
  function members(object) {
    var known = new Map();
    var methods = new Map();
    function has(name) {
      var found = known.get(name);
      if (!found) {
        var answer = request({ op: 'has', page: token, object: object, name: name });
        found = answer[0] === 200 ? answer[1] : { method: false, property: false };
        known.set(name, found);
      }
      return found;
    }
    return {
      has: function (name) { var found = has(name); return found.method || found.property; },
      hasProperty: function (name) { return has(name).property; },
      // { found, value }: a method, a property's value, or nothing.
      get: function (name) {
        var found = has(name);
        if (found.method) {
          var method = methods.get(name);
          if (!method) {
            method = function () {
              return call('invoke', { object: object, name: name, args: Array.prototype.map.call(arguments, toBridge) });
            };
            methods.set(name, method);
          }
          return { found: true, value: method };
        }
        if (found.property) return { found: true, value: call('get', { object: object, name: name }) };
        return { found: false };
      },
      set: function (name, value) { call('set', { object: object, name: name, value: toBridge(value) }, SetError); },
    };
  }

  // Any other object of the plug-in: callable, with its members.
  function wrapperOf(id) {
    var wrapper = wrappers.get(id);
    if (wrapper) return wrapper;
    var reach = members(id);
    var own = new Map();
    wrapper = new Proxy(function () {}, {
      get: function (_, name) {
        if (typeof name === 'symbol') return undefined;
        if (own.has(name)) return own.get(name);
        var member = reach.get(name);
        return member.found ? member.value : undefined;
      },
      set: function (_, name, value) {
        if (typeof name !== 'symbol' && !own.has(name) && reach.hasProperty(name)) reach.set(name, value);
        else own.set(name, value);
        return true;
      },
      has: function (_, name) { return own.has(name) || (typeof name !== 'symbol' && reach.has(name)); },
      apply: function (_, self, args) { return call('default', { object: id, args: args.map(toBridge) }); },
      construct: function (_, args) { return call('construct', { object: id, args: args.map(toBridge) }); },
    });
    wrappers.set(id, wrapper);
    wrapperIds.set(wrapper, id);
    return wrapper;
  }

  // The embeddings, as a browser makes them: an element of the type is one
  // while it is in the document (nested fallback content: the outermost
  // element of the type only); a change of its size reaches the plug-in.
  var live = new Map();
  // While the script itself reads elements, their lookups skip the plug-in.
  var internal = 0;
  var syncing = false;

  function servesType(element) {
    return (element.getAttribute('type') || '').trim().toLowerCase() === mimeType;
  }

  function wanted(element) {
    if (!element.isConnected || !servesType(element)) return false;
    for (var outer = element.parentElement; outer; outer = outer.parentElement) {
      if (outer.localName === 'object' && servesType(outer)) return false;
    }
    return true;
  }

  // In the screen's pixels, as a browser sizes a plug-in's window.
  function sizeOf(element) {
    var ratio = window.devicePixelRatio || 1;
    return [Math.min(Math.round(element.offsetWidth * ratio), 32767), Math.min(Math.round(element.offsetHeight * ratio), 32767)];
  }

  // NPP_New's arguments: the element's attributes in the page's order, and
  // for an <object> then PARAM with no value and its <param> children.
  function argumentsOf(element) {
    var args = [];
    for (var i = 0; i < element.attributes.length; i++) args.push([element.attributes[i].name, element.attributes[i].value]);
    if (element.localName === 'object') {
      args.push(['PARAM', null]);
      for (var c = 0; c < element.children.length; c++) {
        var child = element.children[c];
        if (child.localName === 'param') args.push([child.getAttribute('name') || '', child.getAttribute('value') || '']);
      }
    }
    return args;
  }

  function create(element) {
    var size = sizeOf(element);
    var answer = request({ op: 'new', page: token, width: size[0], height: size[1], args: argumentsOf(element) });
    var made = answer[0] === 200 ? answer[1] : null;
    if (!made || !made.instance) {
      console.error('npmorvane: the plug-in refused an embedding: ' + (made ? made.failure : answer[1] && answer[1].error));
      return;
    }
    var embedding = { instance: made.instance, object: made.object, width: size[0], height: size[1] };
    live.set(element, embedding);
    view.added(element, embedding);
    if (made.failure) console.error('npmorvane: ' + made.failure);
    if (embedding.object) placeScriptable(element, embedding);
    resizes.observe(element);
  }

  function resize(element, embedding) {
    var size = sizeOf(element);
    if (size[0] === embedding.width && size[1] === embedding.height) return;
    embedding.width = size[0];
    embedding.height = size[1];
    request({ op: 'resize', page: token, instance: embedding.instance, width: size[0], height: size[1] });
    view.resized(element, embedding);
  }

  function destroy(element, embedding) {
    live.delete(element);
    resizes.unobserve(element);
    if (embedding.proto) Object.setPrototypeOf(element, embedding.proto);
    view.removed(element, embedding);
    request({ op: 'destroy', page: token, instance: embedding.instance });
  }

  function sync() {
    if (syncing) return;
    syncing = true;
    internal++;
    try {
      observer.takeRecords();
      live.forEach(function (embedding, element) {
        if (!wanted(element)) destroy(element, embedding);
      });
      var elements = document.querySelectorAll('embed, object');
      for (var i = 0; i < elements.length; i++) {
        if (!wanted(elements[i])) continue;
        var embedding = live.get(elements[i]);
        if (!embedding) create(elements[i]);
        else resize(elements[i], embedding);
      }
    } finally {
      syncing = false;
      internal--;
    }
  }

  function flush() {
    if (observer.takeRecords().length > 0) sync();
  }

  var observer = new MutationObserver(sync);
  observer.observe(document, {
    childList: true, subtree: true, attributes: true, attributeFilter: ['type', 'width', 'height', 'classid', 'style'],
  });
  var resizes = new ResizeObserver(function () {
    internal++;
    try {
      live.forEach(function (embedding, element) { resize(element, embedding); });
    } finally {
      internal--;
    }
  });

  // The plug-in's scriptable object between the element and its prototype,
  // as Firefox places it: its members come before the element's, and the
  // page's own properties stay on the element.
  function placeScriptable(element, embedding) {
    var proto = Object.getPrototypeOf(element);
    var reach = members(embedding.object);
    embedding.proto = proto;
    function plugin(name) {
      if (typeof name === 'symbol' || internal > 0) return false;
      flush();
      return live.get(element) === embedding;
    }
    Object.setPrototypeOf(element, new Proxy(Object.create(proto), {
      get: function (_, name, receiver) {
        if (plugin(name)) {
          var member = reach.get(name);
          if (member.found) return member.value;
        }
        return Reflect.get(proto, name, receiver);
      },
      set: function (_, name, value, receiver) {
        if (plugin(name) && !(name in proto) && reach.hasProperty(name)) {
          reach.set(name, value);
          return true;
        }
        return Reflect.set(proto, name, value, receiver);
      },
      has: function (_, name) {
        if (plugin(name) && reach.has(name)) return true;
        return Reflect.has(proto, name);
      },
    }));
  }

  // An element of the type not embedded yet, when the page reaches for a
  // name its element does not have: the pending mutations are delivered
  // first, and the new embedding answers in its place.
  function pendingFor(name, element, proto) {
    if (typeof name === 'symbol' || element === proto || internal > 0 || live.has(element)) return false;
    flush();
    return live.has(element) && Object.getPrototypeOf(element) !== proto;
  }

  [HTMLEmbedElement, HTMLObjectElement].forEach(function (type) {
    var proto = type.prototype;
    var base = Object.getPrototypeOf(proto);
    Object.setPrototypeOf(proto, new Proxy(Object.create(base), {
      get: function (_, name, receiver) {
        if (pendingFor(name, receiver, proto)) return receiver[name];
        return Reflect.get(base, name, receiver);
      },
      set: function (_, name, value, receiver) {
        if (pendingFor(name, receiver, proto)) {
          receiver[name] = value;
          return true;
        }
        return Reflect.set(base, name, value, receiver);
      },
      has: function (_, name) { return Reflect.has(base, name); },
    }));
  });

  // navigator.plugins and navigator.mimeTypes as the bridge found the
  // plug-ins, each MIME type with its description, suffixes and enabledPlugin.
  function listLike(items, key) {
    var list = {};
    items.forEach(function (item, i) {
      list[i] = item;
      if (!(item[key] in list)) list[item[key]] = item;
    });
    Object.defineProperty(list, 'length', { value: items.length });
    Object.defineProperty(list, 'item', { value: function (i) { return items[i] || null; } });
    Object.defineProperty(list, 'namedItem', {
      value: function (name) { return items.find(function (item) { return item[key] === name; }) || null; },
    });
    Object.defineProperty(list, Symbol.iterator, { value: function () { return items[Symbol.iterator](); } });
    return list;
  }
  var plugins = [];
  var types = [];
  session.plugins.forEach(function (found) {
    var listed = found.types.map(function (t) { return { type: t.type, description: t.description, suffixes: t.suffixes }; });
    var plugin = listLike(listed, 'type');
    plugin.name = found.name;
    plugin.description = found.description;
    plugin.filename = found.filename;
    plugin.version = found.version;
    listed.forEach(function (type) {
      type.enabledPlugin = plugin;
      types.push(type);
    });
    plugins.push(plugin);
  });
  var pluginArray = listLike(plugins, 'name');
  Object.defineProperty(pluginArray, 'refresh', { value: function () {} });
  var mimeTypeArray = listLike(types, 'type');
  Object.defineProperty(navigator, 'plugins', { get: function () { return pluginArray; }, configurable: true });
  Object.defineProperty(navigator, 'mimeTypes', { get: function () { return mimeTypeArray; }, configurable: true });

  var bridge = {};
  // The stand-in component of the tests, when the bridge drives one.
  if (session.standIn) {
    var Messages = { openNetPlayByTime: 0x0400 + 100, backUpBeginTimeChanged: 0x0400 + 101, backUpEndTimeChanged: 0x0400 + 102 };
    bridge.standIn = function (element) {
      flush();
      var embedding = live.get(element);
      if (!embedding) throw new Error('npmorvane.standIn: the element is no embedding');
      function component(operation, fields) {
        fields = fields || {};
        fields.instance = embedding.instance;
        fields.operation = operation;
        fields.op = 'component';
        fields.page = token;
        var answer = request(fields);
        if (answer[0] !== 200) throw new Error('npmorvane.standIn: ' + (answer[1] ? answer[1].error : 'no answer'));
        return answer[1].value;
      }
      var controls = {
        holdingMouseByTime: function (wParam, first, second) { return component('holding', { first: wParam, second: first, third: second }); },
        send: function (message, wParam, lParam) { return component('send', { first: message, second: wParam, third: lParam }); },
        post: function (message, wParam, lParam) { return component('post', { first: message, second: wParam, third: lParam }); },
        calls: function () { return component('calls'); },
        reset: function () { return component('reset'); },
        setAnswer: function (name, answer) { return component('setAnswer', { name: name, second: answer }); },
        // false: the component library gives no component, so the next window fails.
        setModuleAvailable: function (available) { return component('setModuleAvailable', { second: available }); },
        live: function () { return component('live'); },
        input: function () { return component('input'); },
        // The canvas that shows the embedding, and how many frames it drew.
        view: function () { return view.of(embedding); },
      };
      Object.keys(Messages).forEach(function (name) {
        controls[name] = function (wParam, lParam) { return controls.send(Messages[name], wParam, lParam); };
        controls['post' + name[0].toUpperCase() + name.slice(1)] = function (wParam, lParam) {
          return controls.post(Messages[name], wParam, lParam);
        };
      });
      return controls;
    };
  }
  Object.defineProperty(window, 'npmorvane', { value: Object.freeze(bridge) });

  // The elements already in the document; the rest come as mutations.
  sync();
})();
