'use strict';
// What the page side tells its supervisor and learns from it.
const process = require('process');
const fs = require('fs');
const { StateFd, SideMark } = require('../wire/handover');

// The plug-in side the supervisor started, as it described it.
function pluginSide() {
  return process.env[SideMark];
}

// The run's state, one JSON line each time it changes.
function report(state) {
  fs.writeSync(StateFd, `${JSON.stringify(state)}\n`);
}

module.exports = { pluginSide, report };
