// A text with control characters, which the trace shows escaped on one line
// (the plug-in refuses a text where it takes a number).
try {
  plugin.MoveAxes('a\u0000b\nc\td\\e\u0007');
} catch (e) {
  console.log('refused: ' + e.message);
}
