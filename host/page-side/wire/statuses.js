'use strict';
// The page host's exit statuses, from host/protocol/Statuses.def, which the
// plug-in side's C++ includes: { Passed: 0, Failed: 1, NotStarted: 2,
// Crashed: 3 }.
const fs = require('fs');
const path = require('path');

const definitions = fs.readFileSync(path.join(__dirname, '..', '..', 'protocol', 'Statuses.def'), 'utf8');
const Status = {};
for (const [, name, code] of definitions.matchAll(/^STATUS\((\w+), (\d+),/gm)) Status[name] = Number(code);

module.exports = { Status };
