// A page that never ends.
var turns = 0;
for (;;) {
    ++turns;
}
