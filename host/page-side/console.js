'use strict';
// The page's console: lines of the run's output, objects as JSON.

function text(value) {
  if (typeof value === 'string') return value;
  if (value !== null && typeof value === 'object') {
    try {
      const json = JSON.stringify(value);
      if (json !== undefined) return json;
    } catch {
      // shown as a text below
    }
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

function install(window, realm, output) {
  const line = (values) => values.map(text).join(' ');
  const console = realm.object({
    log: (...values) => output.console(line(values)),
    info: (...values) => output.console(line(values)),
    debug: (...values) => output.console(line(values)),
    warn: (...values) => output.problem(line(values)),
    error: (...values) => output.problem(line(values)),
  });
  Object.defineProperty(window, 'console', { value: console, configurable: true, writable: true });
}

module.exports = { install, text };
