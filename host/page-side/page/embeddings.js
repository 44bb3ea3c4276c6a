'use strict';
// The plug-in's embeddings, as Firefox makes them: an <embed> or <object> of
// the plug-in's type becomes one when it is in the document, however it got
// there (the markup, appendChild, innerHTML, document.write), and stops
// being one when it leaves it (NPP_Destroy); a change of its width or height
// calls NPP_SetWindow with the new size. Nested fallback content embeds only
// the outermost element of the type, and an <object> without the type (an
// ActiveX classid) shows its content instead. The plug-in's scriptable
// object stands in each element's prototype chain, as in Firefox.
const { Message } = require('../wire/protocol');

const DefaultWidth = 300;
const DefaultHeight = 150;

// The attribute's leading digits as pixels; the default when absent or a
// percentage, as browsers lay out a plug-in without a layout.
function dimension(text, fallback) {
  if (text === null) return fallback;
  const match = /^\s*(\d+)(%?)/.exec(text);
  if (!match || match[2] === '%') return fallback;
  return Math.min(Number(match[1]), 32767);
}

// Pixels of each length unit that needs no layout to resolve: the absolute
// ones at 96 a inch, and em and rem of the default 16px font.
const UnitPixels = { px: 1, in: 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, pt: 96 / 72, pc: 16, em: 16, rem: 16 };

// An inline style's length in whole pixels, or null where it needs a layout
// (a percentage, auto, the viewport's units) or is not set.
function styleLength(text) {
  const match = /^\s*(\d*\.?\d+)([a-z]+)\s*$/i.exec(text || '');
  const scale = match && UnitPixels[match[2].toLowerCase()];
  return scale ? Math.min(Math.round(Number(match[1]) * scale), 32767) : null;
}

class Embeddings {
  constructor(window, realm, { mimeType, objects, channel, output, place, end }) {
    this.window = window;
    this.realm = realm;
    this.mimeType = mimeType;
    this.objects = objects;
    this.channel = channel;
    this.output = output;
    this.place = place;
    this.end = end;
    this.live = new Map();
    this.leaving = false;
    // While the host itself reads elements, their lookups skip the plug-in.
    this.internal = 0;
    this.observer = new window.MutationObserver(() => this.sync());
    this.observer.observe(window.document, {
      childList: true, subtree: true, attributes: true, attributeFilter: ['type', 'width', 'height', 'style', 'classid'],
    });
    // The element's inline style as jsdom keeps it, read with jsdom's own
    // functions, whatever the page later puts in their place.
    const style = Object.getOwnPropertyDescriptor(window.HTMLElement.prototype, 'style').get;
    const { getPropertyValue } = window.CSSStyleDeclaration.prototype;
    this.styleOf = (element, name) => getPropertyValue.call(style.call(element), name);
    this.installScriptable();
  }

  servesType(element) {
    return (element.getAttribute('type') || '').trim().toLowerCase() === this.mimeType;
  }

  // Whether the element is to show the plug-in now.
  wanted(element) {
    if (!element.isConnected || !this.servesType(element)) return false;
    for (let outer = element.parentElement; outer; outer = outer.parentElement) {
      if (outer.localName === 'object' && this.servesType(outer)) return false;
    }
    return true;
  }

  // Brings the embeddings in line with the document: the mutations since
  // the last time, delivered at once when the page reaches for an element.
  sync() {
    if (this.leaving || this.syncing) return;
    this.syncing = true;
    this.internal++;
    try {
      this.observer.takeRecords();
      const document = this.window.document;
      for (const [element, embedding] of [...this.live]) {
        if (!this.wanted(element)) this.destroy(element, embedding);
      }
      for (const element of document.querySelectorAll('embed, object')) {
        if (!this.wanted(element)) continue;
        const embedding = this.live.get(element);
        if (!embedding) this.create(element);
        else this.resize(embedding, element);
      }
    } finally {
      this.syncing = false;
      this.internal--;
    }
  }

  flush() {
    if (this.observer.takeRecords().length > 0) this.sync();
  }

  // NPP_New's arguments: the element's attributes in the page's order, and
  // for an <object> then PARAM with no value and its <param> children.
  static argumentsOf(element) {
    const args = [];
    for (const attribute of element.attributes) args.push(attribute.name, attribute.value);
    if (element.localName === 'object') {
      args.push('PARAM', null);
      for (const child of element.children) {
        if (child.localName === 'param') args.push(child.getAttribute('name') || '', child.getAttribute('value') || '');
      }
    }
    return args;
  }

  static nameOf(element) {
    const id = element.getAttribute('id');
    return `<${element.localName}${id !== null ? ` id="${id}"` : ''}>`;
  }

  // The size a browser gives the element without a layout: its inline
  // style's, else its attributes'.
  sizeOf(element) {
    const [width, height] = [['width', DefaultWidth], ['height', DefaultHeight]].map(([name, fallback]) => {
      const styled = styleLength(this.styleOf(element, name));
      return styled !== null ? styled : dimension(element.getAttribute(name), fallback);
    });
    return { width, height };
  }

  create(element) {
    const { width, height } = this.sizeOf(element);
    const [id, object, failure, windowWidth, windowHeight] =
      this.channel.request(Message.New, [width, height, ...Embeddings.argumentsOf(element)]);
    const name = `${Embeddings.nameOf(element)} of ${this.place(element)}`;
    const embedding = { id, object: object ? object.id : 0, width, height };
    this.live.set(element, embedding);
    if (embedding.object) this.placeScriptable(element, embedding);
    if (failure) {
      this.end(`cannot embed ${name}: ${failure}`);
      return;
    }
    this.output.host(`${name} is embedded on a window of ${windowWidth} by ${windowHeight}`);
  }

  resize(embedding, element) {
    const { width, height } = this.sizeOf(element);
    if (width === embedding.width && height === embedding.height) return;
    embedding.width = width;
    embedding.height = height;
    const [failure] = this.channel.request(Message.SetWindow, [embedding.id, width, height]);
    if (failure) this.output.host(`${Embeddings.nameOf(element)}: ${failure}`);
  }

  destroy(element, embedding) {
    this.live.delete(element);
    if (embedding.proto) Object.setPrototypeOf(element, embedding.proto);
    this.channel.request(Message.Destroy, [embedding.id]);
  }

  embeddingOf(element) {
    this.flush();
    return this.live.get(element);
  }

  // The scriptable object between each <embed> and <object> and the
  // prototypes of all elements: the plug-in's members reach the page
  // through its element, the page's own properties stay the element's.
  installScriptable() {
    const embeddings = this;
    for (const type of [this.window.HTMLEmbedElement, this.window.HTMLObjectElement]) {
      const proto = type.prototype;
      const base = Object.getPrototypeOf(proto);
      const scriptable = new Proxy(Object.create(base), this.realm.traps({
        // An element of the type not embedded yet when the page reaches for
        // a name its element does not have: the pending mutations are
        // delivered first, and a new embedding answers in its place.
        get(_, name, receiver) {
          if (embeddings.pendingFor(name, receiver, proto)) return receiver[name];
          return Reflect.get(base, name, receiver);
        },
        set(_, name, value, receiver) {
          if (embeddings.pendingFor(name, receiver, proto)) {
            receiver[name] = value;
            return true;
          }
          return Reflect.set(base, name, value, receiver);
        },
        has(_, name) {
          return Reflect.has(base, name);
        },
      }));
      Object.setPrototypeOf(proto, scriptable);
    }
  }

  // The plug-in's scriptable object between the element and its
  // prototype, as Firefox places it: its members come before the
  // element's, and the page's own properties stay on the element.
  placeScriptable(element, embedding) {
    const objects = this.objects;
    const embeddings = this;
    const proto = Object.getPrototypeOf(element);
    embedding.proto = proto;
    const plugin = (name) => {
      if (typeof name === 'symbol' || embeddings.internal > 0 || !embedding.object) return false;
      embeddings.flush();
      return embeddings.live.get(element) === embedding;
    };
    Object.setPrototypeOf(element, new Proxy(Object.create(proto), this.realm.traps({
      get(_, name, receiver) {
        if (plugin(name)) {
          const member = objects.member(embedding.object, name);
          if (member.found) return member.value;
        }
        return Reflect.get(proto, name, receiver);
      },
      set(_, name, value, receiver) {
        if (plugin(name) && !(name in proto) && objects.hasProperty(embedding.object, name)) {
          objects.setProperty(embedding.object, name, value);
          return true;
        }
        return Reflect.set(proto, name, value, receiver);
      },
      has(_, name) {
        if (plugin(name) && (objects.hasMethod(embedding.object, name) || objects.hasProperty(embedding.object, name))) {
          return true;
        }
        return Reflect.has(proto, name);
      },
    })));
  }

  pendingFor(name, element, proto) {
    if (typeof name === 'symbol' || element === proto || this.internal > 0) return false;
    if (this.live.has(element)) return false;
    this.flush();
    return this.live.has(element) && Object.getPrototypeOf(element) !== proto;
  }

  // The embedding's id for component.of(element); 0 when it has none.
  idOf(element) {
    const embedding = this.embeddingOf(element);
    return embedding ? embedding.id : 0;
  }

  // Leaving the page: every embedding is destroyed, in document order.
  destroyAll() {
    this.leaving = true;
    this.observer.disconnect();
    for (const [element, embedding] of [...this.live]) this.destroy(element, embedding);
  }
}

module.exports = { Embeddings };
