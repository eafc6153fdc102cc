#pragma once

namespace vesk::host {

// With VESK_STARTUP_TRACE set, writes to standard error what the start-up has done and when, up to
// the first frame on the screen ("[startup] 41.2 ms  window shown"). The times count from the
// program's exec when the variable holds the wall-clock time of the exec in nanoseconds
// (VESK_STARTUP_TRACE=$(date +%s%N) vesk_scope), otherwise from the moment main() began. Does
// nothing otherwise. Call it first thing in main().
void traceStartupIfAsked();

} // namespace vesk::host
