#include "io/interruption.h"

#include <csignal>
#include <iterator>

namespace pna {

namespace {

volatile std::sig_atomic_t noted = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
int watches = 0;

extern "C" void note_signal(int signal) {
    noted = signal;
}

}  // namespace

InterruptionWatch::InterruptionWatch() {
    if (watches++ > 0) return;
    noted = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = note_signal;
        sigemptyset(&action.sa_mask);
        // One-shot: a second signal finds the default handling and ends the
        // program. No SA_RESTART: a question waiting for the terminal gives up.
        action.sa_flags = SA_RESETHAND;
        sigaction(kSignals[i], &action, &previous[i]);
    }
}

InterruptionWatch::~InterruptionWatch() {
    if (--watches > 0) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    // What the run made of the signal is in its end; lines after the run
    // (the front ends' last words) go on.
    noted = 0;
}

int interruption_signal() {
    return noted;
}

std::string signal_name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "シグナル " + std::to_string(signal);
    }
}

}  // namespace pna
