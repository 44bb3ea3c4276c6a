// The page host's exit statuses, the same for every kind of page.
#ifndef MORVANE_HOST_RUN_STATUS_H
#define MORVANE_HOST_RUN_STATUS_H

namespace host {

enum RunStatus {
    RunPassed = 0,
    RunPageFailed = 1,   // an uncaught error, a failed test, or something the plug-in kept
    RunNotStarted = 2,   // a usage error, or no plug-in that could be found, loaded, started or embedded
    RunCrashed = 3,      // a fault in the plug-in, the component or the host, or the time limit
};

}  // namespace host

#endif
