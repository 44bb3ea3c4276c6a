'use strict';
// What the supervisor hands the page side it starts, which both read: the
// descriptors it gives it (the run's state, and the plug-in side's FIFOs),
// the marks of its environment, and how long the two may take to start.
const StateFd = 3;
const PageSideEnds = { to: 4, from: 5 };
const SideMark = 'NPMORVANE_PLUGIN_SIDE';
// How long a page side and its plug-in side may take to start, past the
// page's own time limit: a loaded machine starts them slowly, and the
// page's time runs from when they have.
const StartAllowance = 30;

module.exports = { StateFd, PageSideEnds, SideMark, StartAllowance };
