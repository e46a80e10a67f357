// The signals that ask a program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT): the handler
// only notes the signal, and the program ends at its next safe point, keeping its work
// on the way out.
#pragma once

// Installs the handlers; a signal ignored when the program started stays ignored.
void end_signals_install();
// The signal that asked the program to end; 0 while none has.
int end_signal_received();
// Ends the process as the signal would have, once the program has done what it must.
[[noreturn]] void end_by_signal(int signal);
