// A run stopped from outside: SIGINT (Ctrl+C), SIGTERM (a shutdown, a job
// manager) or SIGHUP (the terminal closed). While a run lasts the signal is
// only noted; the output channel ends the run at its next line, so the report
// is cut between lines and says it was interrupted. A second signal of the
// same kind ends the program at once, as it would without the watch.
#pragma once

#include <string>

namespace pna {

class InterruptionWatch {
  public:
    InterruptionWatch();   // notes the three signals from now on
    ~InterruptionWatch();  // gives them their previous handling back and forgets the signal
    InterruptionWatch(const InterruptionWatch&) = delete;
    InterruptionWatch& operator=(const InterruptionWatch&) = delete;
};

// The signal noted since the watch began; 0 when none.
int interruption_signal();

// "SIGINT", "SIGTERM", "SIGHUP".
std::string signal_name(int signal);

}  // namespace pna
