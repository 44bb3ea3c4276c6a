'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');

// A Unix path as the Win32 program opens it, through Wine's drive Z:.
function windowsPath(unixPath) {
  return 'Z:' + unixPath.replace(/\//g, '\\');
}

// The FIFOs and the plug-in side, which the supervisor starts before the
// page side (which itself starts no program): opened so that no open blocks,
// since Wine's server opens the FIFOs for the program, and a blocking open
// there would stop every program of the run. The page side inherits both
// ends as its descriptors 4 and 5; the supervisor closes its own copies once
// it has started it.
const PageSideEnds = { to: 4, from: 5 };

class PluginSide {
  // outputsFor(folder): the streams its standard output and error go to, to
  // share with the page side, or null for the run's own.
  constructor(command, outputsFor) {
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'npmorvane-pipes.'));
    this.outputs = outputsFor(this.folder);
    const toPath = path.join(this.folder, 'to-plugin');
    const fromPath = path.join(this.folder, 'from-plugin');
    execFileSync('mkfifo', ['-m', '600', toPath, fromPath]);
    this.to = fs.openSync(toPath, 'r+');
    this.from = fs.openSync(fromPath, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    // Held until the plug-in side has ended, so that the page side reads the
    // end of its stream only then, and not before the program has opened it.
    this.fromHeld = fs.openSync(fromPath, fs.constants.O_WRONLY);
    const [program, ...args] = command;
    this.child = spawn(program, [...args, `--from=${windowsPath(toPath)}`, `--to=${windowsPath(fromPath)}`],
      { stdio: ['ignore', ...(this.outputs ? this.outputs.map((output) => output.writer) : ['inherit', 'inherit'])] });
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => {
      fs.closeSync(this.fromHeld);
      resolve(code);
    }));
  }

  // What the page side is told of it, in its environment.
  get description() {
    return JSON.stringify({ folder: this.folder });
  }

  closeOwnEnds() {
    fs.closeSync(this.to);
    fs.closeSync(this.from);
    if (this.outputs) for (const output of this.outputs) output.closeWriter();
  }

  // Its exit status; one that does not end within `seconds` of the page
  // side is ended.
  async ended(seconds) {
    const timer = setTimeout(() => this.child.kill('SIGKILL'), seconds * 1000);
    const status = await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.folder, { recursive: true, force: true });
    return status;
  }
}

// The plug-in side's command line for the page host's options.
function commandFor(options) {
  const args = [options.pluginSide, `--timeout=${options.timeout}`];
  if (options.plugins !== undefined) args.push(`--plugins=${options.plugins}`);
  if (options.trace) args.push('--trace');
  if (options.tap) args.push('--tap');
  if (options.log) args.push('--log');
  return ['wine', ...args];
}

module.exports = { PluginSide, PageSideEnds, commandFor };
