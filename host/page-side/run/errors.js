'use strict';
// Errors that nothing in the page caught: printed with the page's file and
// line, counted, and they fail the run; the next script still runs. One
// that happens while a test() case runs (in what it calls, what its
// handlers do, or what it awaits) is that case's failure instead.
const { pagePlace } = require('./places');

// The text of a thrown value; one that cannot be made a text (an object
// without a prototype, or one whose conversion throws) is named by its kind.
function textOf(error) {
  try {
    return error !== null && typeof error === 'object' && 'message' in error
      ? `${error.name || 'Error'}: ${error.message}` : String(error);
  } catch {
    return `${typeof error === 'function' ? 'a function' : 'an object'} that has no text`;
  }
}

function placeOf(error) {
  try {
    return (error && typeof error === 'object' && pagePlace(error.stack)) || '';
  } catch {
    return '';
  }
}

class UncaughtErrors {
  constructor(output) {
    this.output = output;
    this.count = 0;
    // claim(failure, place) takes the error for the test() case running, if
    // one is: true when it did.
    this.claim = null;
  }

  report(error, fallbackPlace = '') {
    const place = placeOf(error) || fallbackPlace;
    const text = `uncaught ${textOf(error)}`;
    if (this.claim && this.claim(text, place)) return;
    this.count++;
    this.output.uncaughtError(text, place);
    this.output.problem(`${place ? `${place}: ` : ''}${text}`);
  }
}

module.exports = { UncaughtErrors, textOf, placeOf };
