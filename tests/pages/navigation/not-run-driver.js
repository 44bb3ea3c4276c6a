// A driver after the page has gone: it does not run.
console.log('not reached');
