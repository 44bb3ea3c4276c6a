'use strict';
// One output stream that a page's two sides write into, so that their lines
// reach the run's output in the order they were written: a FIFO whose write
// end (blocking, as programs expect of their standard output) both inherit,
// and whose read end the supervisor reads until both have closed it.
const { Buffer } = require('buffer');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const Poll = 5;

class SharedOutput {
  // fd: 1 or 2, the stream it stands for.
  constructor(folder, fd) {
    this.fd = fd;
    const fifo = path.join(folder, `output-${fd}`);
    execFileSync('mkfifo', ['-m', '600', fifo]);
    this.reader = fs.openSync(fifo, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    this.writer = fs.openSync(fifo, fs.constants.O_WRONLY);
  }

  // Once both sides have their copies of the write end.
  closeWriter() {
    fs.closeSync(this.writer);
  }

  // Hands each chunk to `take` until every writer has closed; resolves then.
  pump(take) {
    const buffer = Buffer.alloc(65536);
    return new Promise((resolve) => {
      const next = () => fs.read(this.reader, buffer, 0, buffer.length, null, (error, read) => {
        if (error && error.code === 'EAGAIN') {
          setTimeout(next, Poll);
          return;
        }
        if (error || read === 0) {
          fs.closeSync(this.reader);
          resolve();
          return;
        }
        take(Buffer.from(buffer.subarray(0, read)));
        next();
      });
      next();
    });
  }
}

module.exports = { SharedOutput };
