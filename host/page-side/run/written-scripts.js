'use strict';
// A script that document.write inserts runs before the parser goes on, as
// in a browser. jsdom runs the scripts after an external one from a queue,
// once it has loaded or failed, and queues a script written then at the
// end, behind the scripts the parser met after the writing one: a CDN's
// script that fails offline, then `window.jQuery || document.write(...)` of
// the site's own copy, and the next script ran without it. So a script
// written while a queued script runs is queued right after that one.
const { jsdomInternal } = require('../walls/libraries');

const ResourceQueue = jsdomInternal('ResourceQueue');
const { implementation: DocumentImpl } = jsdomInternal('DocumentImpl');

let writing = 0;
// The queue's entry whose script runs now, if any.
let running = null;

const write = DocumentImpl.prototype.write;
DocumentImpl.prototype.write = function (...args) {
  writing++;
  try {
    return write.apply(this, args);
  } finally {
    writing--;
  }
};

// Moves `entry` to follow `after` in the queue's list.
function follow(queue, entry, after) {
  if (entry.prev) entry.prev.next = entry.next;
  if (entry.next) entry.next.prev = entry.prev;
  if (queue.tail === entry) queue.tail = entry.prev;
  entry.prev = after;
  entry.next = after.next;
  if (after.next) after.next.prev = entry;
  after.next = entry;
  if (queue.tail === after) queue.tail = entry;
}

const push = ResourceQueue.prototype.push;
ResourceQueue.prototype.push = function (request, onLoad, onError, keepLast, element) {
  const writer = writing > 0 && element && element.localName === 'script' ? running : null;
  let entry = null;
  const marked = (fn) => fn && ((value) => {
    const outer = running;
    running = entry;
    try {
      return fn(value);
    } finally {
      running = outer;
    }
  });
  const [tail, beforeTail] = [this.tail, this.tail && this.tail.prev];
  const result = push.call(this, request, marked(onLoad), marked(onError), keepLast, element);
  if (this.tail !== tail) entry = this.tail;
  else if (this.tail && this.tail.prev !== beforeTail) entry = this.tail.prev;
  if (entry && writer && !writer.finished && writer.next !== entry) follow(this, entry, writer);
  return result;
};
