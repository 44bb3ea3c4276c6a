// One call whose number the trace shows as the browser passes it.
plugin.MoveAxes(3);
