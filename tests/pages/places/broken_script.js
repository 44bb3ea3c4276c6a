// A page script whose fourth line does not parse.
var a = 1;

a = = 2;
