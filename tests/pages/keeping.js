// A plug-in that keeps what it should give back: the run names each thing.
plugin.keep(function () {});
