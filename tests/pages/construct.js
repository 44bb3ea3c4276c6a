// Constructing the plug-in's object: a plug-in whose construct callback pops
// its caller's arguments is stopped at this call.
try {
    new plugin();
} catch (e) {
    // the plug-in refuses it
}
console.log("not reached with a faulty plug-in");
