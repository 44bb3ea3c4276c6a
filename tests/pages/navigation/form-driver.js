// Fills the form and sends it with its button: the page goes to its
// action, and the run leaves it there.
document.querySelector('[name=q]').value = 'day 2';
document.getElementById('go').click();
console.log('the rest of the driver file still runs');
