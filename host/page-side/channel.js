'use strict';
// The page side's end of the two FIFOs to the plug-in side, a Win32 program
// under Wine that the supervisor starts. Calls are synchronous, as a browser scripts a
// plug-in out of process: a request blocks until its answer, and meanwhile
// serves the plug-in side's requests (calls of page objects), which may make
// requests of their own, to any depth.
const fs = require('fs');
const path = require('path');
const { Message, encode, decode } = require('./protocol');
const { PageSideEnds } = require('./plugin-side');

const sleeper = new Int32Array(new SharedArrayBuffer(4));
function sleep(ms) {
  Atomics.wait(sleeper, 0, 0, ms);
}

// Whether the process has ended (or is a zombie that nobody reaped yet).
function ended(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) === 'Z';
  } catch {
    return true;
  }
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
    const { folder, pid } = JSON.parse(side);
    this.folder = folder;
    this.pid = pid;
    this.toPath = path.join(folder, 'to-plugin');
    this.fromPath = path.join(folder, 'from-plugin');
    this.to = PageSideEnds.to;
    this.from = PageSideEnds.from;
    this.header = Buffer.alloc(4);
  }

  // The plug-in side's first message, Ready. Once it has come, both ends are
  // reopened as plain blocking ends that see the other side go.
  ready(timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    let got = 0;
    while (got < 4) {
      let read = 0;
      try {
        read = fs.readSync(this.from, this.header, got, 4 - got, null);
      } catch (error) {
        if (error.code !== 'EAGAIN') throw error;
      }
      got += read;
      if (got === 0 && read === 0) {
        if (ended(this.pid) || Date.now() > deadline) return null;
        sleep(1);
      }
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
  // answer's values.
  request(code, values) {
    this.send(code, values);
    for (;;) {
      const frame = this.receive();
      if (frame.code === Message.Answer) return frame.values;
      if (frame.code === Message.Ended) {
        this.onEnded(frame.values);
        continue;
      }
      const answer = this.server(frame.code, frame.values);
      if (answer) this.send(Message.Answer, answer);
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

module.exports = { Channel };
