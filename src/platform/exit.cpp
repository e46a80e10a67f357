// Ending the program: whoever started it catches the exit and returns its code.
#include "platform/exit.h"

#include <cstdio>

void program_exit(int code) {
    std::fflush(stdout);
    throw ProgramExit{code};
}
