// Making the folders a file goes into.
#pragma once

#include <sys/types.h>

#include <string>

// Creates the folder and those above it that are missing, each with the mode (less the
// umask). True when the folder is there afterwards; false with errno set when one could
// not be made.
bool make_folders(const std::string& path, mode_t mode);

// $HOME where it is an absolute path, as the XDG folders take it, otherwise "".
std::string home_folder();
// A folder of the XDG base directories: the variable where it names an absolute path,
// otherwise $HOME followed by under_home, and "" when there is no home either.
std::string xdg_folder(const char* variable, const char* under_home);
