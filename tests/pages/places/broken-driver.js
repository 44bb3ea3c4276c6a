// A driver whose third line does not parse.
console.log('not reached');
if (true {
