// Stands for the site's own copy of a library that the page loads from a CDN.
window.Library = { version: 'local' };
