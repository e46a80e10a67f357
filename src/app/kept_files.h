// The scenes the window program keeps for its runs, one file a run, in the user's state
// folder: unsaved-<start time>-<process>.3d, written as the user works.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

// $XDG_STATE_HOME/kestrovarinda, or ~/.local/state/kestrovarinda when XDG_STATE_HOME is
// not an absolute path; empty when HOME is not an absolute path either.
std::string kept_scenes_folder();

// The name of a run's kept file in folder; attempt 1 and up, for a name where something
// else already stands ("unsaved-20270104-223000-4242.3d", then "...-4242-2.3d").
std::string kept_file_name(const std::string& folder, time_t started, pid_t pid, int attempt);

struct KeptFile {
    std::string path;
    time_t written = 0;
    pid_t pid = 0;    // the run that keeps it; 0 when the name does not tell
    int bodies = -1;  // the body count its header gives; -1 when it cannot be read
};

// The kept scenes in folder, newest first: regular files only, never through a link.
std::vector<KeptFile> list_kept_files(const std::string& folder);
// Whether the run of that process may still be going (its file still in use).
bool run_may_be_alive(pid_t pid);
// Removes the kept files beyond the newest `keep` ones, sparing own_path and the files
// of runs that may still be going.
void remove_old_kept_files(const std::string& folder, size_t keep, const std::string& own_path);
// Removes the program's own temporaries in folder that a run which ended without
// finishing its write left behind: older than a minute, of no run still going.
void remove_stray_temporaries(const std::string& folder, time_t now);
// "2027-01-04 22:30" in local time.
std::string shown_time(time_t when);
