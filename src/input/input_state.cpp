// The state of the 3D cursor and the number conversions, and its reset.
#include "input/input_state.h"

InputState input_state;

void reset_input_state() { input_state = InputState{}; }
