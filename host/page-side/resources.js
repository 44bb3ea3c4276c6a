'use strict';
// Where jsdom's resources come from (scripts, style sheets, iframes): the
// addresses the policy serves; a refused one ends the run, named.
const { pathToFileURL } = require('url');
const { ResourceLoader } = require('jsdom');

class PageResources extends ResourceLoader {
  // policy: the AddressPolicy; refuse(why): ends the run.
  constructor({ policy, refuse }) {
    super();
    this.policy = policy;
    this.refuse = refuse;
  }

  fetch(address, options) {
    const decision = this.policy.decide(address);
    if (decision.inline) return super.fetch(address, options);
    if (decision.refused) {
      this.refuse(decision.refused);
      return Promise.reject(new Error(`${address} is not served`));
    }
    return super.fetch(pathToFileURL(decision.file).href, options);
  }
}

module.exports = { PageResources };
