'use strict';
// The page's dialogs and its ways out, as headless browsers take them.
// alert, confirm and prompt are printed and answered at once: confirm false
// and prompt null, as a dismissed dialog, unless a driver gave the next
// answers with dialogs.answer(). window.open, and a link or form to a new
// window, open nothing: the address is printed and window.open answers null.
// A form submission, a change of location and a followed link print where
// the page would go, and the run then leaves the page as a navigation
// does, unless a driver called dialogs.stayOnPage(). A move within the page
// (a fragment) and javascript: addresses stay jsdom's.
// jsdom first: its modules load one another in its own order.
require('jsdom');
const { URLSearchParams } = require('url');
const whatwgURL = require('whatwg-url');
const { jsdomInternal } = require('../walls/libraries');

const idlUtils = jsdomInternal('utils');
const { withConsole } = require('../walls/jsdom-state');
const { implementation: LocationImpl } = jsdomInternal('LocationImpl');
const { implementation: FormImpl } = jsdomInternal('FormImpl');
const { implementation: AnchorImpl } = jsdomInternal('AnchorImpl');
const { implementation: AreaImpl } = jsdomInternal('AreaImpl');

// The pages' windows (one a page side, with its frames), each with what
// takes its ways out.
const ways = new WeakMap();

function wayOf(window) {
  return window ? ways.get(window) : undefined;
}

// Whether jsdom keeps this navigation: one within the document, or a
// javascript: address, which runs in it.
function staysInDocument(window, url, reload) {
  if (url.scheme === 'javascript') return true;
  if (reload || !window || !window._document) return false;
  const current = idlUtils.implForWrapper(window._document)._URL;
  return whatwgURL.serializeURL(current, true) === whatwgURL.serializeURL(url, true);
}

// Each of jsdom's navigations goes to the page's way out first; one jsdom
// keeps, or of a window that is not a page's, goes on as jsdom has it.
function coverNavigations() {
  const locationNavigate = LocationImpl.prototype._locationObjectNavigate;
  LocationImpl.prototype._locationObjectNavigate = function (url, flags) {
    const window = this._relevantDocument._defaultView;
    const way = wayOf(window);
    if (!way || staysInDocument(window, url, false)) return locationNavigate.call(this, url, flags);
    return way.go(whatwgURL.serializeURL(url), 'a change of location');
  };
  const reload = LocationImpl.prototype.reload;
  LocationImpl.prototype.reload = function () {
    const way = wayOf(this._relevantDocument._defaultView);
    if (!way) return reload.call(this);
    return way.go(whatwgURL.serializeURL(this._url), 'location.reload()');
  };
  for (const Impl of [AnchorImpl, AreaImpl]) {
    const follow = Impl.prototype._followAHyperlink;
    Impl.prototype._followAHyperlink = function () {
      const source = this._ownerDocument._defaultView;
      const way = wayOf(source);
      const url = this._cannotNavigate() ? null : this._ownerDocument.encodingParseAURL(this.href);
      if (!way || url === null || staysInDocument(source, url, false)) return follow.call(this);
      const target = this._chooseABrowsingContext(this._getAnElementsTarget(), source);
      const address = whatwgURL.serializeURL(url);
      if (target === null) return way.open(address, 'a link to a new window');
      return (wayOf(target) || way).go(address, 'a link');
    };
  }
  // form.submit() sends the form at once; requestSubmit(), a submit button
  // and an implicit submission check it and fire its submit event first,
  // and send it when nothing cancelled that.
  FormImpl.prototype.submit = function () {
    const way = wayOf(this._ownerDocument._defaultView);
    if (way) way.submit(this, null);
  };
  const requestSubmit = FormImpl.prototype.requestSubmit;
  FormImpl.prototype.requestSubmit = function (submitter = null) {
    const window = this._ownerDocument._defaultView;
    const way = wayOf(window);
    if (!way) return requestSubmit.call(this, submitter);
    // jsdom tells that it would send the form as a feature it lacks.
    const console = window._virtualConsole;
    let send = false;
    const standIn = {
      emit(type, error, ...rest) {
        if (type === 'jsdomError' && error && error.type === 'not implemented' && /requestSubmit/.test(error.message)) send = true;
        else console.emit(type, error, ...rest);
      },
    };
    withConsole(window, standIn, () => requestSubmit.call(this, submitter));
    if (send) way.submit(this, submitter);
    return undefined;
  };
}
coverNavigations();

// The address a form is sent to and how: [address, how, new window].
function formRequest(window, form, submitter) {
  const attribute = (name, fallback) => (submitter && submitter.hasAttributeNS(null, `form${name}`)
    ? submitter.getAttributeNS(null, `form${name}`) : (form.hasAttributeNS(null, name) ? form.getAttributeNS(null, name) : fallback));
  const document = form._ownerDocument;
  const action = attribute('action', '');
  const url = action === '' ? document._URL : document.encodingParseAURL(action);
  const address = url === null ? action : whatwgURL.serializeURL(url);
  const method = String(attribute('method', 'get')).toLowerCase() === 'post' ? 'POST' : 'GET';
  const target = String(attribute('target', '')).toLowerCase();
  const data = new window.FormData(idlUtils.wrapperForImpl(form));
  const fields = new URLSearchParams();
  for (const [name, value] of data) fields.append(name, typeof value === 'string' ? value : value.name);
  if (submitter && submitter.hasAttributeNS(null, 'name')) {
    fields.append(submitter.getAttributeNS(null, 'name'), submitter.getAttributeNS(null, 'value') || '');
  }
  const query = fields.toString();
  if (method === 'GET') {
    const sent = new URL(address, 'file:///');
    sent.search = query;
    return [url === null ? address : sent.href, 'a form sent with GET', target === '_blank'];
  }
  return [address, `a form sent with POST${query ? `: ${query}` : ''}`, target === '_blank'];
}


// Installs the dialogs, window.open and the `dialogs` helper in the page's
// window; `output` prints, `depart(address, how)` is told of each way out
// of the page, and answers whether the page stays.
function install(window, realm, { output, depart }) {
  // The page's text of a dialog's message: as browsers take it, none for
  // undefined.
  const messageOf = (value) => (value === undefined ? '' : realm.string(value));
  const answers = [];
  const shown = [];
  let staying = false;

  const way = {
    go(address, how) {
      shown.push({ type: 'navigation', address, how });
      if (staying) {
        output.host(`the page would go to ${address} (${how}); it stays, as dialogs.stayOnPage() asked`);
        return;
      }
      output.host(`the page goes to ${address} (${how}): the run leaves it as a navigation does`);
      depart(address, how);
    },
    open(address, how) {
      shown.push({ type: 'open', address, how });
      output.host(`${how} opens nothing (the page host has no other window): ${address}`);
    },
    submit(form, submitter) {
      const [address, how, newWindow] = formRequest(window, form, submitter);
      if (newWindow) this.open(address, `${how} to a new window`);
      else this.go(address, how);
    },
  };
  ways.set(window, way);

  const fail = (Type, text) => { throw realm.error(Type, text); };
  window.alert = realm.fn('alert', (message) => {
    const text = messageOf(message);
    shown.push({ type: 'alert', message: text });
    output.console(`alert: ${text}`);
  });
  window.confirm = realm.fn('confirm', (message) => {
    const text = messageOf(message);
    const given = answers.length > 0 ? answers.shift() : false;
    const answer = given === true || typeof given === 'string';
    shown.push({ type: 'confirm', message: text, answer });
    output.console(`confirm: ${text} (answered ${answer})`);
    return answer;
  });
  window.prompt = realm.fn('prompt', (message, fallback) => {
    const text = messageOf(message);
    const given = answers.length > 0 ? answers.shift() : null;
    let answer = null;
    if (typeof given === 'string') answer = given;
    else if (given === true) answer = messageOf(fallback);
    shown.push({ type: 'prompt', message: text, answer });
    output.console(`prompt: ${text} (answered ${answer === null ? 'null' : JSON.stringify(answer)})`);
    return answer;
  });
  window.open = realm.fn('open', (address) => {
    const given = address === undefined ? '' : realm.string(address);
    let shownAddress = 'about:blank';
    if (given !== '') {
      const url = window.document.baseURI ? whatwgURL.parseURL(given, { baseURL: whatwgURL.parseURL(window.document.baseURI) }) : null;
      shownAddress = url === null ? given : whatwgURL.serializeURL(url);
    }
    way.open(shownAddress, 'window.open');
    return null;
  });
  window.dialogs = realm.object({
    // The next answers, in order, of confirm and prompt: true for OK (a
    // prompt's default text), false or null for Cancel, a text for a
    // prompt's text (and OK of a confirm).
    answer(...values) {
      for (const value of values) {
        if (value !== null && typeof value !== 'boolean' && typeof value !== 'string') {
          fail('TypeError', `dialogs.answer: an answer is true, false, null or a text, not ${typeof value}`);
        }
      }
      answers.push(...values);
    },
    // What the page showed and where it went, in order: each a record of
    // its type (alert, confirm, prompt, open, navigation) and its message
    // and answer, or its address.
    shown() {
      return realm.array(shown.map((record) => realm.object(record)));
    },
    // The page stays where it is when it would go elsewhere: what it would
    // go to is still printed and shown.
    stayOnPage() {
      staying = true;
    },
  });
}

module.exports = { install };
