// A mistake in a call of the host's own functions: the error names this
// file and line, not the host's sources.
component.setAnswer("Nope", true);
