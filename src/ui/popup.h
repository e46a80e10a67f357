// Pop-up windows: the screen under each is saved when it opens and put back when it closes.
#pragma once

#include <cstdint>

inline constexpr int POPUP_SLOTS = 3;  // slot 0 is never filled: two pop-ups at most

struct PopupStack {
    int16_t depth;               // the slot of the newest pop-up; 0 when none is open
    int16_t x[POPUP_SLOTS];      // where each saved image goes back
    int16_t y[POPUP_SLOTS];
    void* image[POPUP_SLOTS];    // the saved screen, from the heap
    int16_t refused;             // opens refused because both slots were taken
};

inline constexpr const char* POPUP_NO_SPACE_WARNING =
    "     ! No space for windows allocation - free some body !";
inline constexpr const char* POPUP_FATAL_MESSAGE = "Total memory overfull !";

void popup_open(int16_t left, int16_t top, int16_t right, int16_t bottom, const char* title,
                int16_t style);
void popup_close();
