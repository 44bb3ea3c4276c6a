// A script file whose second line does not parse.
function (a) { return a; }
