// The window program keeps the scene as the user works: after a change, at the next
// keyboard wait and at most once every few seconds, the scene goes atomically into the
// run's own kept file, so that a kill, a crash, a lost display or a power cut loses at
// most the last few seconds. The faithful program sees nothing of it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "files/save_target.h"

// How often a changed scene is written at most, and how many runs' files are kept.
inline constexpr std::chrono::seconds KEEP_INTERVAL{3};
inline constexpr size_t KEPT_RUNS = 5;

class SceneKeeper {
public:
    using Clock = std::chrono::steady_clock;

    // The run's file goes into folder (kept_scenes_folder(); empty: nowhere to keep it),
    // named after the run's start and process.
    SceneKeeper(std::string folder, time_t started, pid_t pid, const FileOps& ops = SYSTEM_FILE_OPS);

    enum class Kept {
        Nothing,  // the scene is empty, or as it was saved or loaded: nothing to keep
        Scene,    // the run's file holds the scene
        Cleared,  // the scene is empty; the run's file holds the last one before that
        Failed,   // the scene could not be written (the reason went to standard error)
    };

    // At a keyboard wait: keeps a changed scene unless the last look was less than
    // KEEP_INTERVAL ago.
    void at_wait(Clock::time_point now);
    // Keeps a changed scene at once: a scene that is as it was saved or loaded takes
    // the run's file away; an empty one leaves the last scene kept where it is.
    Kept keep_now();
    // On the way out: keep_now, then one line or two on standard error saying where the
    // scene is and how to open it, or why it could not be kept.
    void at_end();

    // Takes over the kept file of an earlier run that was just loaded into the empty
    // table (--recover): the run keeps its scene there, and a save of it takes it away.
    void adopt(const std::string& path);

    // The run's kept file; empty before the first write.
    const std::string& path() const { return path_; }
    // Whether that file holds a scene of this run.
    bool holds_scene() const { return holds_scene_; }

private:
    bool write(const std::vector<uint8_t>& bytes);
    bool choose_path();
    void discard_file();
    void report_failure(const std::string& why);

    std::string folder_;
    time_t started_;
    pid_t pid_;
    FileOps ops_;
    std::string path_;
    int attempt_ = 1;
    bool holds_scene_ = false;
    bool ending_ = false;
    std::string failure_;
    Clock::time_point next_look_{};
};

// The shell's form of a path, quoted where it needs to be.
std::string shell_word(const std::string& path);
