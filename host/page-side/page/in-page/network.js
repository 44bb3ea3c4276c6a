// Runs in the page's realm (evaluated there before the page's own code):
// fetch() with its Response, XMLHttpRequest, WebSocket, EventSource and
// navigator.sendBeacon, each asking the host for its address. `host` is a
// page-realm object: read(address) answers { status, text, bytes, headers }
// or null (a network error), the headers' names in lower case; refuse(address, what) ends the run unless the address
// is served, and then answers true; connect(address) ends the run; later(fn)
// runs fn on a later turn.
(function (window, host) {
  'use strict';
  const { URL, EventTarget, Event, ProgressEvent, DOMException, Promise, TypeError, Uint8Array, JSON, Headers, DOMParser,
    Blob } = window;
  const document = window.document;
  // The host's events are fired as a browser fires them, not through what
  // the page may later put in dispatchEvent's place.
  const { dispatchEvent } = EventTarget.prototype;
  const { apply } = Reflect;
  const fire = (target, event) => apply(dispatchEvent, target, [event]);
  // An address of the page's, resolved; one that is none is the page's
  // error, invalid(text), as browsers throw it (jsdom's URL throws one of
  // Node's realm).
  function parsed(address, invalid) {
    const text = String(address);
    try {
      return new URL(text, document.baseURI);
    } catch {
      throw invalid(text);
    }
  }
  const absolute = (address, invalid) => parsed(address, invalid).href;
  const syntaxError = (what) => (text) => new DOMException(`Failed to ${what}: '${text}' is not a valid URL.`, 'SyntaxError');

  function utf8(text) {
    const bytes = [];
    for (const character of String(text)) {
      const code = character.codePointAt(0);
      if (code < 0x80) bytes.push(code);
      else if (code < 0x800) bytes.push(0xc0 | (code >> 6), 0x80 | (code & 63));
      else if (code < 0x10000) bytes.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 63), 0x80 | (code & 63));
      else bytes.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 63), 0x80 | ((code >> 6) & 63), 0x80 | (code & 63));
    }
    return Uint8Array.from(bytes);
  }

  const bodies = new WeakMap();
  class Response {
    constructor(body, init) {
      const given = init || {};
      this.status = given.status === undefined ? 200 : Number(given.status);
      this.statusText = given.statusText === undefined ? '' : String(given.statusText);
      this.headers = new Headers(given.headers || {});
      this.url = '';
      this.redirected = false;
      this.type = 'default';
      if (body === null || body === undefined) bodies.set(this, { text: '', bytes: new Uint8Array(0) });
      // A copy, as browsers take a body: read from the array itself,
      // whatever its getters say.
      else if (body instanceof Uint8Array) bodies.set(this, { text: null, bytes: new Uint8Array(body) });
      else bodies.set(this, { text: String(body), bytes: null });
    }

    get ok() { return this.status >= 200 && this.status < 300; }
    get bodyUsed() { return bodies.get(this).used === true; }

    consume() {
      const body = bodies.get(this);
      if (body.used) return Promise.reject(new TypeError('Body has already been consumed.'));
      body.used = true;
      return Promise.resolve(body);
    }

    text() {
      return this.consume().then((body) => (body.text !== null ? body.text : host.decode(body.bytes)));
    }

    json() { return this.text().then((text) => JSON.parse(text)); }

    arrayBuffer() {
      return this.consume().then((body) => (body.bytes !== null ? body.bytes : utf8(body.text)).slice().buffer);
    }

    clone() {
      const copy = new Response(null, { status: this.status, statusText: this.statusText, headers: this.headers });
      const body = bodies.get(this);
      bodies.set(copy, { text: body.text, bytes: body.bytes });
      copy.url = this.url;
      return copy;
    }
  }

  function fetch(input) {
    return new Promise((resolve, reject) => {
      const address = absolute(typeof input === 'string' ? input : input && input.url !== undefined ? input.url : input,
        (text) => new TypeError(`Failed to execute 'fetch' on 'Window': Failed to parse URL from ${text}`));
      const answer = host.read(address);
      if (answer === null) {
        reject(new TypeError('Failed to fetch'));
        return;
      }
      const response = new Response(answer.bytes, { status: answer.status, headers: answer.headers });
      bodies.get(response).text = answer.text;
      response.url = address;
      resolve(response);
    });
  }

  const States = { UNSENT: 0, OPENED: 1, HEADERS_RECEIVED: 2, LOADING: 3, DONE: 4 };

  // on<event> properties as listeners of the event, as browsers keep them.
  function handlers(prototype, types) {
    for (const type of types) {
      const key = new WeakMap();
      Object.defineProperty(prototype, `on${type}`, {
        get() { const held = key.get(this); return held ? held.fn : null; },
        set(fn) {
          const held = key.get(this);
          if (held) this.removeEventListener(type, held.listener);
          if (typeof fn !== 'function') {
            key.delete(this);
            return;
          }
          const listener = (event) => fn.call(this, event);
          key.set(this, { fn, listener });
          this.addEventListener(type, listener);
        },
        configurable: true,
        enumerable: true,
      });
    }
  }

  const invalidState = (what, state) => new DOMException(
    `Failed to execute '${what}' on 'XMLHttpRequest': The object's state must be ${state}.`, 'InvalidStateError');
  const xmlType = (type) => /^(text|application)\/xml$|\+xml$/.test(type);
  const htmlType = (type) => type === 'text/html';

  // A document of an answer's text, or null where its type is none that a
  // browser parses (with `html` false, as responseXML is for a response type
  // of ''), or the XML does not parse.
  function documentOf(text, type, html) {
    if (xmlType(type)) {
      let parsed;
      try {
        parsed = new DOMParser().parseFromString(text, 'text/xml');
      } catch {
        return null;
      }
      return parsed.getElementsByTagName('parsererror').length ? null : parsed;
    }
    return html && htmlType(type) ? new DOMParser().parseFromString(text, 'text/html') : null;
  }

  class XMLHttpRequest extends EventTarget {
    constructor() {
      super();
      this.readyState = States.UNSENT;
      this.status = 0;
      this.statusText = '';
      this.responseType = '';
      this.responseText = '';
      this.responseURL = '';
      this.responseXML = null;
      this.response = '';
      this.timeout = 0;
      this.withCredentials = false;
      this.upload = new EventTarget();
      this.headers = null;
      this.overridden = null;
    }

    open(method, address, async) {
      this.method = String(method).toUpperCase();
      this.address = absolute(address, syntaxError("execute 'open' on 'XMLHttpRequest'"));
      this.async = async === undefined ? true : Boolean(async);
      this.sent = false;
      this.aborted = false;
      this.headers = null;
      this.readyState = States.OPENED;
      fire(this, new Event('readystatechange'));
    }

    setRequestHeader() {
      if (this.readyState !== States.OPENED || this.sent) throw invalidState('setRequestHeader', 'OPENED');
    }

    overrideMimeType(type) {
      if (this.readyState === States.LOADING || this.readyState === States.DONE) {
        throw invalidState('overrideMimeType', 'UNSENT, OPENED or HEADERS_RECEIVED');
      }
      this.overridden = String(type).split(';')[0].trim().toLowerCase();
    }

    getResponseHeader(name) {
      if (this.headers === null) return null;
      const value = this.headers[String(name).toLowerCase()];
      return value === undefined ? null : value;
    }

    getAllResponseHeaders() {
      if (this.headers === null) return '';
      return Object.keys(this.headers).sort().map((name) => `${name}: ${this.headers[name]}\r\n`).join('');
    }

    send() {
      if (this.readyState !== States.OPENED || this.sent) throw invalidState('send', 'OPENED');
      this.sent = true;
      const answer = host.read(this.address);
      if (!this.async) {
        if (answer === null) {
          this.readyState = States.DONE;
          throw new DOMException(`Failed to execute 'send' on 'XMLHttpRequest': Failed to load '${this.address}'.`, 'NetworkError');
        }
        this.answer(answer);
        return;
      }
      this.progress('loadstart', 0, 0);
      host.later(() => {
        if (this.aborted) return;
        if (answer === null) {
          this.readyState = States.DONE;
          fire(this, new Event('readystatechange'));
          for (const type of ['error', 'loadend']) this.progress(type, 0, 0);
          return;
        }
        this.answer(answer);
      });
    }

    progress(type, loaded, total) {
      fire(this, new ProgressEvent(type, { lengthComputable: total > 0, loaded, total }));
    }

    // The answer in a browser's order: its headers, its body as it loads,
    // then the end; a synchronous request shows only the end.
    answer(answer) {
      this.status = answer.status;
      this.statusText = answer.status === 200 ? 'OK' : '';
      this.responseURL = this.address;
      this.headers = answer.headers;
      const size = answer.bytes.length;
      if (this.async) {
        this.readyState = States.HEADERS_RECEIVED;
        fire(this, new Event('readystatechange'));
        if (this.aborted) return;
        this.readyState = States.LOADING;
        fire(this, new Event('readystatechange'));
        this.progress('progress', size, size);
        if (this.aborted) return;
      }
      this.respond(answer);
      this.readyState = States.DONE;
      fire(this, new Event('readystatechange'));
      for (const type of ['load', 'loadend']) this.progress(type, size, size);
    }

    // The answer as the page's response type asks for it.
    respond(answer) {
      const type = this.overridden || String(answer.headers['content-type'] || '').split(';')[0].trim().toLowerCase();
      const kind = this.responseType;
      if (kind === '' || kind === 'text') this.responseText = answer.text;
      if (kind === '' || kind === 'document') this.responseXML = documentOf(answer.text, type, kind === 'document');
      if (kind === 'json') {
        try {
          this.response = JSON.parse(answer.text);
        } catch {
          this.response = null;
        }
      } else if (kind === 'arraybuffer') {
        this.response = answer.bytes.slice().buffer;
      } else if (kind === 'blob') {
        this.response = new Blob([answer.bytes], { type });
      } else if (kind === 'document') {
        this.response = this.responseXML;
      } else {
        this.response = answer.text;
      }
    }

    abort() {
      this.aborted = true;
      if (this.readyState === States.OPENED && this.sent) {
        this.readyState = States.UNSENT;
        this.progress('abort', 0, 0);
      }
    }
  }
  Object.assign(XMLHttpRequest, States);
  Object.assign(XMLHttpRequest.prototype, States);
  handlers(XMLHttpRequest.prototype, ['readystatechange', 'loadstart', 'progress', 'load', 'loadend', 'error', 'abort', 'timeout']);

  // The host serves no connection: a socket to any address ends the run,
  // named, as a remote script does.
  class WebSocket extends EventTarget {
    constructor(address) {
      super();
      const url = parsed(address, syntaxError("construct 'WebSocket'"));
      if (!['ws:', 'wss:', 'http:', 'https:'].includes(url.protocol)) {
        throw new DOMException(`Failed to construct 'WebSocket': The URL's scheme must be either 'http', 'https', 'ws', or 'wss'. '${url.protocol}' is not allowed.`, 'SyntaxError');
      }
      host.connect(url.href);
      this.url = url.href;
      this.readyState = 3;
    }
    send() {}
    close() {}
  }
  Object.assign(WebSocket, { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 });
  handlers(WebSocket.prototype, ['open', 'message', 'error', 'close']);

  // An event stream of a served file has no events: it fails as a stream
  // that is not one does.
  class EventSource extends EventTarget {
    constructor(address) {
      super();
      this.url = absolute(address, syntaxError("construct 'EventSource'"));
      host.refuse(this.url, 'an EventSource');
      this.readyState = 2;
      this.withCredentials = false;
      host.later(() => fire(this, new Event('error')));
    }
    close() { this.readyState = 2; }
  }
  Object.assign(EventSource, { CONNECTING: 0, OPEN: 1, CLOSED: 2 });
  handlers(EventSource.prototype, ['open', 'message', 'error']);

  function sendBeacon(address) {
    host.refuse(absolute(address, (text) => new TypeError(`Failed to execute 'sendBeacon' on 'Navigator': '${text}' is not a valid URL.`)), 'a beacon');
    return false;
  }

  return { fetch, Response, XMLHttpRequest, WebSocket, EventSource, sendBeacon };
})
