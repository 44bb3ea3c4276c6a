'use strict';
// Where jsdom's resources come from (scripts, style sheets, iframes): the
// addresses the policy serves. A refused one fails to load as it would
// offline: its element's error event fires, a host: line names it once,
// and the page goes on (a page of its day loads jQuery from a CDN and falls
// back on its own copy). A served file that is not there fails to load as
// in a browser, with the page's line, and for a root-relative address the
// hint of --root.
const fs = require('fs');
const { pathToFileURL } = require('url');
const { ResourceLoader } = require('jsdom');
const { implForWrapper } = require('../walls/libraries').jsdomInternal('utils');

// The failure of a resource the page names that is not there; jsdom
// reports it with this as its detail.
class MissingResource extends Error {
  constructor(message, place) {
    super(message);
    this.place = place;
  }
}

// The failure of a resource that is not served: named already, and no
// error of the page's.
class RefusedResource extends Error {}

class PageResources extends ResourceLoader {
  // policy: the AddressPolicy; output: the run's; placeOf(element): the
  // page's file and line of an element; root: the --root folder or null.
  constructor({ policy, output, placeOf, root }) {
    super();
    this.policy = policy;
    const named = new Set();
    this.name = (why) => {
      if (named.has(why)) return;
      named.add(why);
      output.problem(`host: ${why}; it fails to load, as it would offline, and the page goes on`);
    };
    this.placeOf = placeOf;
    this.root = root;
  }

  // The address as the page wrote it, when it is root-relative ("/js/x.js").
  static rootRelative(element) {
    const impl = element ? implForWrapper(element) : null;
    if (!impl) return null;
    const written = impl.getAttributeNS(null, 'src') || impl.getAttributeNS(null, 'href') || impl.getAttributeNS(null, 'data');
    return written && /^\/(?!\/)/.test(written.trim()) ? written.trim() : null;
  }

  fetch(address, options) {
    const element = options && options.element;
    const place = element ? this.placeOf(element) : '';
    const decision = this.policy.decide(address);
    if (decision.inline) return super.fetch(address, options);
    if (decision.refused) {
      const written = this.root ? null : PageResources.rootRelative(element);
      const hint = written ? `; ${written} is root-relative: --root=DIR serves it from the site's folder DIR` : '';
      this.name(`${place ? `${place}: ` : ''}${decision.refused}${hint}`);
      return Promise.reject(new RefusedResource(`${address} is not served`));
    }
    if (!fs.existsSync(decision.file)) {
      const written = PageResources.rootRelative(element);
      let hint = '';
      if (written && this.root) hint = ` (${written} is a file under --root=${this.root})`;
      else if (written) hint = ` (${written} is root-relative: --root=DIR serves it from the site's folder DIR)`;
      return Promise.reject(new MissingResource(`there is no file ${decision.file}${hint}`, place));
    }
    return super.fetch(pathToFileURL(decision.file).href, options);
  }
}

module.exports = { PageResources, MissingResource, RefusedResource };
