'use strict';
// The page side's end of the two FIFOs to the plug-in side, a Win32 program
// under Wine that the supervisor starts. Calls are synchronous, as a browser scripts a
// plug-in out of process: a request blocks until its answer, and meanwhile
// serves the plug-in side's requests (calls of page objects), which may make
// requests of their own, to any depth.
const { Buffer } = require('buffer');
const fs = require('fs');
const path = require('path');
const { Message, encode, decode } = require('./protocol');
const { PageSideEnds } = require('./handover');
const { PageFacingError } = require('../walls/realm');

const Pending = { Request: 'request', Serving: 'serving' };

const sleeper = new Int32Array(new SharedArrayBuffer(4));
function sleep(ms) {
  Atomics.wait(sleeper, 0, 0, ms);
}

class Channel {
  // The page side's end: `side` is the plug-in side's description.
  // `server(code, values)` answers the plug-in side's requests;
  // `onEnded(values)` is told when the plug-in side ends at once (a crash,
  // or stuck past the time limit), and `onGone()` when it has gone without
  // a word.
  constructor(side, { server, onEnded, onGone }) {
    this.server = server;
    this.onEnded = onEnded;
    this.onGone = onGone;
    const { folder } = JSON.parse(side);
    this.folder = folder;
    this.toPath = path.join(folder, 'to-plugin');
    this.fromPath = path.join(folder, 'from-plugin');
    this.to = PageSideEnds.to;
    this.from = PageSideEnds.from;
    this.header = Buffer.alloc(4);
    // The requests under way, outermost first: the page side's own, waiting
    // for their answers, and the plug-in side's, being served.
    this.open = [];
    this.left = false;
  }

  // The plug-in side's first message, Ready. Once it has come, both ends are
  // reopened as plain blocking ends that see the other side go.
  ready(timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    let got = 0;
    while (got < 4) {
      let read;
      try {
        read = fs.readSync(this.from, this.header, got, 4 - got, null);
      } catch (error) {
        if (error.code !== 'EAGAIN') throw error;
        if (Date.now() > deadline) return null;
        sleep(1);
        continue;
      }
      // The supervisor holds a write end until the plug-in side has ended,
      // so the end of the stream is its end.
      if (read === 0) return null;
      got += read;
    }
    const blocking = fs.openSync(this.fromPath, fs.constants.O_RDONLY);
    fs.closeSync(this.from);
    this.from = blocking;
    const writer = fs.openSync(this.toPath, fs.constants.O_WRONLY);
    fs.closeSync(this.to);
    this.to = writer;
    return this.readBody(this.header.readUInt32LE(0));
  }

  readExactly(buffer, size) {
    let got = 0;
    while (got < size) {
      let read = 0;
      try {
        read = fs.readSync(this.from, buffer, got, size - got, null);
      } catch (error) {
        if (error.code === 'EAGAIN') {
          sleep(1);
          continue;
        }
        read = 0;
      }
      if (read === 0) return false;
      got += read;
    }
    return true;
  }

  readBody(length) {
    const body = Buffer.alloc(length);
    if (!this.readExactly(body, length)) return null;
    return decode(body);
  }

  receive() {
    if (!this.readExactly(this.header, 4)) return this.gone();
    const frame = this.readBody(this.header.readUInt32LE(0));
    return frame || this.gone();
  }

  gone() {
    this.onGone();
    throw new Error('the plug-in side has gone');
  }

  send(code, values) {
    const frame = encode(code, values);
    try {
      let sent = 0;
      while (sent < frame.length) sent += fs.writeSync(this.to, frame, sent, frame.length - sent);
    } catch {
      this.receive();
    }
  }

  // Sends the request and serves the plug-in side until its answer: the
  // answer's values. Once the page has left (Finish answered) there is no
  // plug-in to call, and a request is refused at once.
  request(code, values) {
    if (this.left) throw new PageFacingError('the page has left and the plug-in has been shut down: it can no longer be called');
    const depth = this.open.length;
    this.send(code, values);
    this.open.push(Pending.Request);
    try {
      for (;;) {
        const frame = this.receive();
        if (frame.code === Message.Answer) {
          this.open.pop();
          if (code === Message.Finish) this.left = true;
          return frame.values;
        }
        this.serveOne(frame);
      }
    } catch (error) {
      this.unwind(depth);
      throw error;
    }
  }

  serveOne(frame) {
    if (frame.code === Message.Ended) {
      this.onEnded(frame.values);
      return;
    }
    if (frame.code === Message.Release) {
      this.server(frame.code, frame.values);
      return;
    }
    this.open.push(Pending.Serving);
    const answer = this.server(frame.code, frame.values);
    this.open.pop();
    this.send(Message.Answer, answer);
  }

  // How many requests are open, either side's: for unwind.
  depth() {
    return this.open.length;
  }

  // Closes the requests that were open above `depth` when the code serving
  // them was stopped (a throw out of the host's own code, or the time limit,
  // which unwinds without a catch), innermost first: the plug-in side's
  // calls of the page get false, as a browser answers a call that failed,
  // and the page side's own requests are waited for, answering false to any
  // call the plug-in makes meanwhile. The channel is then as it was at that
  // depth, and the plug-in side is no longer nested in a call that will
  // never end.
  unwind(depth) {
    while (this.open.length > depth) {
      if (this.open.pop() === Pending.Serving) {
        this.send(Message.Answer, [false, undefined]);
        continue;
      }
      for (;;) {
        const frame = this.receive();
        if (frame.code === Message.Answer) break;
        if (frame.code === Message.Ended) this.onEnded(frame.values);
        else if (frame.code === Message.Release) this.server(frame.code, frame.values);
        else this.send(Message.Answer, [false, undefined]);
      }
    }
  }

  // Closes both ends; the plug-in side then ends.
  close() {
    for (const fd of [this.to, this.from]) {
      try {
        fs.closeSync(fd);
      } catch {
        // already closed
      }
    }
  }
}

// The channel of a run with no plug-in (--no-plugin): what would ask the
// plug-in is refused to the page.
class NoPlugin {
  request() {
    throw new PageFacingError('there is no plug-in in this run (--no-plugin)');
  }

  depth() { return 0; }

  unwind() {}

  close() {}
}

module.exports = { Channel, NoPlugin };
