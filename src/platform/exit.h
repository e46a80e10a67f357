// The one way out of the program. The backends turn it into a clean return.
#pragma once

// Thrown by program_exit and caught by whoever started the program.
struct ProgramExit {
    int code;
};

[[noreturn]] void program_exit(int code);
