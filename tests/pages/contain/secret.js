console.log('a script outside the page folder ran');
