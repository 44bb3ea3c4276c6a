'use strict';
// fetch() in the page's window, which jsdom does not give: the addresses
// the page's resources come from (see resources.js), each read at once, so
// that the answer is there on the page's next turn as a browser's would be
// for a local file.
const fs = require('fs');

function install(window, resources) {
  window.fetch = function fetch(input) {
    const address = new window.URL(typeof input === 'string' ? input : input.url, window.document.baseURI).href;
    return new window.Promise((resolve, reject) => {
      const file = resources.fileFor(address);
      let body = null;
      try {
        body = file === null ? null : fs.readFileSync(file);
      } catch {
        // a missing file fails as a network error does
      }
      if (body === null) {
        reject(new window.TypeError('Failed to fetch'));
        return;
      }
      resolve(new Response(body, { status: 200 }));
    });
  };
}

module.exports = { install };
