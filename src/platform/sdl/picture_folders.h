// Where screenshots and recordings go: the current folder, or else the user's pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The user's pictures folder: $XDG_PICTURES_DIR, or the one user-dirs.dirs of
// $XDG_CONFIG_HOME (default ~/.config) names, or ~/Pictures. Empty when none of them
// can be told (no HOME).
std::string pictures_folder();

// The folders to try in turn: "." first, then the pictures folder.
std::vector<std::string> picture_folders();

// A written file's name as the window's title shows it: without "./" in the current
// folder, with its folder elsewhere.
std::string shown_name(const std::string& path);

// Makes the file in the first folder that takes it: attempt(folder, why) gives the path
// written, or an empty string with why set. A missing folder is made first (the
// pictures folder may not exist yet). Returns the path, or an empty string with why
// naming each folder and its reason.
std::string write_in_first_folder(const std::vector<std::string>& folders,
                                  const std::function<std::string(const std::string&, std::string&)>& attempt,
                                  std::string& why);
