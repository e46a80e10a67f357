// Ending on a signal at a safe point instead of inside whatever the program was doing.
#include "platform/end_signals.h"

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t received = 0;

constexpr int END_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void note_signal(int signal) { received = signal; }

}  // namespace

void end_signals_install() {
    for (const int signal : END_SIGNALS) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = note_signal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int end_signal_received() { return received; }

void end_by_signal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}
