// The File menu. Exit ends the program; scene files are not read or written yet.
#include "io/file_commands.h"

#include "gfx/gfx.h"
#include "platform/exit.h"

void file_command(int16_t item) {
    if (item == 2) {
        gfx_close();
        program_exit(0);
    }
}
