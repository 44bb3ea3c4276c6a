// The page host's exit statuses, the same for every kind of page, from the
// definition both sides read.
#ifndef MORVANE_HOST_RUN_STATUS_H
#define MORVANE_HOST_RUN_STATUS_H

namespace host {

enum RunStatus {
#define STATUS(name, code, meaning) Run##name = code,
#include "Statuses.def"
#undef STATUS
};

}  // namespace host

#endif
