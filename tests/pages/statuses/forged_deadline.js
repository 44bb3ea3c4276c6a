// A page that got out of its realm (run with NPMORVANE_TEST_ESCAPED=1) tells
// the supervisor, on the page side's own descriptor, a deadline twenty days
// away, then loops for good in a timer of Node's, where no time-out of the
// page side's reaches it: the supervisor's own limit still ends the run.
require('fs').writeSync(3, JSON.stringify({ deadline: Date.now() + 20 * 86400000 }) + '\n');
require('timers').setImmediate(function () {
    for (;;) {}
});
