'use strict';
const process = require('process');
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
    this.command = [...command, `--from=${windowsPath(toPath)}`, `--to=${windowsPath(fromPath)}`];
    this.child = null;
    this.exited = Promise.resolve(null);
  }

  // Starts the program once the Wine run is ready for it, while the page
  // side, started before, loads and waits for its first message; not when
  // `wanted()` says the page side has gone meanwhile, since the program would
  // open FIFOs that nobody holds, and that open would stop the Wine run.
  async start(wanted) {
    await wineReady();
    if (wanted()) {
      const [program, ...args] = this.command;
      this.child = spawn(program, args,
        { stdio: ['ignore', ...(this.outputs ? this.outputs.map((output) => output.writer) : ['inherit', 'inherit'])] });
      this.exited = new Promise((resolve) => this.child.on('exit', (code) => {
        this.releaseStream();
        resolve(code);
      }));
    }
    if (this.outputs) for (const output of this.outputs) output.closeWriter();
  }

  // What the page side is told of it, in its environment.
  get description() {
    return JSON.stringify({ folder: this.folder });
  }

  closeOwnEnds() {
    fs.closeSync(this.to);
    fs.closeSync(this.from);
  }

  // Its exit status (null when it never started); one that does not end
  // within `seconds` of the page side is ended.
  async ended(seconds) {
    const timer = this.child ? setTimeout(() => this.child.kill('SIGKILL'), seconds * 1000) : null;
    const status = await this.exited;
    clearTimeout(timer);
    this.releaseStream();
    fs.rmSync(this.folder, { recursive: true, force: true });
    return status;
  }

  // The page side reads the end of the plug-in side's stream once the
  // program has ended, even while the page side still runs: a program
  // killed without a word (its Wine server stopped) leaves no call waiting.
  releaseStream() {
    if (this.fromHeld === null) return;
    fs.closeSync(this.fromHeld);
    this.fromHeld = null;
  }
}

// A page run with no plug-in (--no-plugin): no program and no FIFOs, only
// the outputs the page side shares with nothing else.
class NoPluginSide {
  constructor(outputsFor) {
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'npmorvane-pipes.'));
    this.outputs = outputsFor(this.folder);
    this.to = 'ignore';
    this.from = 'ignore';
  }

  get description() {
    return '';
  }

  closeOwnEnds() {
    if (this.outputs) for (const output of this.outputs) output.closeWriter();
  }

  async start() {}

  async ended() {
    fs.rmSync(this.folder, { recursive: true, force: true });
    return 0;
  }
}

// A Wine run whose set-up goes on while the page host starts tells, with a
// file that appears, when its programs may start.
async function wineReady() {
  const booted = process.env.WINE_RUN_BOOTED;
  for (let tries = 0; booted && tries < 6000 && !fs.existsSync(booted); tries++) {
    await new Promise((resolve) => setTimeout(resolve, 5));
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

module.exports = { PluginSide, NoPluginSide, commandFor };
