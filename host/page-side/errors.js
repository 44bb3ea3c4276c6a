'use strict';
// Errors that nothing in the page caught: printed with the page's file and
// line, counted, and they fail the run; the next script still runs.
const { pagePlace } = require('./places');

class UncaughtErrors {
  constructor(output) {
    this.output = output;
    this.count = 0;
  }

  report(error, fallbackPlace = '') {
    this.count++;
    const text = error !== null && typeof error === 'object' && 'message' in error
      ? `${error.name || 'Error'}: ${error.message}` : String(error);
    const place = (error && typeof error === 'object' && pagePlace(error.stack)) || fallbackPlace;
    this.output.problem(`${place ? `${place}: ` : ''}uncaught ${text}`);
  }
}

module.exports = { UncaughtErrors };
