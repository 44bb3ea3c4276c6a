'use strict';
// Errors that nothing in the page caught: printed with the page's file and
// line, counted, and they fail the run; the next script still runs.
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
  }

  report(error, fallbackPlace = '') {
    this.count++;
    const place = placeOf(error) || fallbackPlace;
    this.output.problem(`${place ? `${place}: ` : ''}uncaught ${textOf(error)}`);
  }
}

module.exports = { UncaughtErrors };
