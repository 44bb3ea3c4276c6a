'use strict';
// Where jsdom's resources come from (scripts, style sheets, iframes): the
// addresses the policy serves; a refused one ends the run, named at the
// page's line of its element. A served file that is not there fails to
// load as in a browser, with the page's line, and for a root-relative
// address the hint of --root.
const fs = require('fs');
const { pathToFileURL } = require('url');
const { ResourceLoader } = require('jsdom');
const { implForWrapper } = require('jsdom/lib/jsdom/living/generated/utils');

// The failure of a resource the page names that is not there; jsdom
// reports it with this as its detail.
class MissingResource extends Error {
  constructor(message, place) {
    super(message);
    this.place = place;
  }
}

class PageResources extends ResourceLoader {
  // policy: the AddressPolicy; refuse(why): ends the run; placeOf(element):
  // the page's file and line of an element; root: the --root folder or null.
  constructor({ policy, refuse, placeOf, root }) {
    super();
    this.policy = policy;
    this.refuse = refuse;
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
      this.refuse(`${place ? `${place}: ` : ''}${decision.refused}${hint}`);
      return Promise.reject(new Error(`${address} is not served`));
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

module.exports = { PageResources, MissingResource };
