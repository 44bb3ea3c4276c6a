// Runs in the page's realm (evaluated there before the page's own code):
// the page's Date, which is its own Date but for the time it reads, which is
// the page's clock's, `now()`.
(function (NativeDate, now) {
  'use strict';
  const construct = Reflect.construct;
  const defineProperty = Object.defineProperty;
  function Date(...args) {
    if (new.target === undefined) return new NativeDate(now()).toString();
    return construct(NativeDate, args.length === 0 ? [now()] : args, new.target);
  }
  defineProperty(Date, 'length', { value: 7 });
  defineProperty(Date, 'prototype', { value: NativeDate.prototype, writable: false, enumerable: false, configurable: false });
  defineProperty(NativeDate.prototype, 'constructor', { value: Date, writable: true, enumerable: false, configurable: true });
  for (const name of ['parse', 'UTC']) {
    defineProperty(Date, name, { value: NativeDate[name], writable: true, enumerable: false, configurable: true });
  }
  defineProperty(Date, 'now', {
    value: { now() { return now(); } }.now, writable: true, enumerable: false, configurable: true,
  });
  return Date;
})
