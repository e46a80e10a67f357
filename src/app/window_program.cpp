// The program in a window: the command line, the SDL backend, start-up, the scene kept
// as the user works, and the way out.
#include "app/window_program.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/file_commands.h"
#include "app/kept_files.h"
#include "app/main_loop.h"
#include "app/program_state.h"
#include "app/scene_keeper.h"
#include "app/window_command_line.h"
#include "platform/backend.h"
#include "platform/end_signals.h"
#include "platform/exit.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_video.h"
#include "scene/body_store.h"
#include "svg/screen_svg.h"

namespace {

constexpr int BAD_COMMAND_LINE = 2;
constexpr int NOTHING_TO_RECOVER = 1;

// The keeper of this run; the lost display reaches it through a plain function.
std::optional<SceneKeeper> keeper;

void keep_before_display_is_lost() {
    if (keeper) keeper->at_end();
}

std::string bodies_text(int bodies) {
    if (bodies < 0) return "unreadable";
    return std::to_string(bodies) + (bodies == 1 ? " body" : " bodies");
}

int list_kept_scenes() {
    const std::string folder = kept_scenes_folder();
    const std::vector<KeptFile> files = list_kept_files(folder);
    if (files.empty()) std::printf("no kept scenes in %s\n", folder.empty() ? "(no home folder)" : folder.c_str());
    for (const KeptFile& file : files) {
        std::printf("%s  %-11s %s\n", shown_time(file.written).c_str(), bodies_text(file.bodies).c_str(),
                    file.path.c_str());
    }
    return 0;
}

// Help, version and the list of kept scenes need no display: they are answered before
// any window opens.
bool answered_without_window(int argc, char** argv, WindowCommandLine& options, int& status) {
    std::string message;
    switch (parse_window_command_line(argc, argv, options, message)) {
    case CommandLineResult::Help:
        std::fputs(WINDOW_USAGE, stdout);
        status = 0;
        return true;
    case CommandLineResult::Version:
        std::fputs(WINDOW_VERSION_TEXT, stdout);
        status = 0;
        return true;
    case CommandLineResult::ListKept:
        status = list_kept_scenes();
        return true;
    case CommandLineResult::Error:
        std::fprintf(stderr, "kestrovarinda: %s\n%s", message.c_str(), WINDOW_USAGE);
        status = BAD_COMMAND_LINE;
        return true;
    case CommandLineResult::Run:
        break;
    }
    return false;
}

// The newest scene kept by a run that has ended; nullopt when there is none.
std::optional<KeptFile> newest_of_ended_runs(const std::string& folder) {
    for (const KeptFile& file : list_kept_files(folder)) {
        if (!run_may_be_alive(file.pid)) return file;
    }
    return std::nullopt;
}

// What the title says at start-up for a user who never sees standard error.
std::string kept_scene_notice(const std::string& folder) {
    const std::optional<KeptFile> newest = newest_of_ended_runs(folder);
    if (!newest) return "";
    return "an unsaved scene of " + shown_time(newest->written) + " is kept: kestrovarinda --recover opens it";
}

[[noreturn]] void end_here(int code) {
    if (const int signal = end_signal_received(); signal != 0) end_by_signal(signal);
    std::exit(code);
}

}  // namespace

int window_program(int argc, char** argv) {
    WindowCommandLine options;
    int status = 0;
    if (answered_without_window(argc, argv, options, status)) return status;

    const std::string folder = kept_scenes_folder();
    if (options.recover) {
        const std::optional<KeptFile> newest = newest_of_ended_runs(folder);
        if (!newest) {
            std::fprintf(stderr, "kestrovarinda: no unsaved scene is kept in %s\n",
                         folder.empty() ? "(no home folder)" : folder.c_str());
            return NOTHING_TO_RECOVER;
        }
        options.file = newest->path;
    }
    // A file size limit refuses a write with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    end_signals_install();
    reset_program_state();
    set_svg_screen_writer(svg_write_screen);
    remove_stray_temporaries(folder, std::time(nullptr));
    const std::string notice = options.file.empty() ? kept_scene_notice(folder) : "";
    keeper.emplace(folder, std::time(nullptr), ::getpid());

    std::function<void()> after_start_up = [file = options.file, notice, recover = options.recover] {
        if (!notice.empty()) video_show_notice(notice);
        if (file.empty()) return;
        load_named_scene(file.c_str());
        if (recover && scene_state.table.body_count > 0) keeper->adopt(file);
    };
    std::function<void()> at_wait = [] { keeper->at_wait(SceneKeeper::Clock::now()); };
    // A display lost under the program ends it at once; the scene is kept first.
    sdl_backend_install(WindowSetup{options.fullscreen, options.scale, keep_before_display_is_lost},
                        after_start_up, at_wait);
    try {
        program_main();
    } catch (const ProgramExit& exit) {
        // File, Exit, the close button and the end signals end the program at once;
        // a changed scene is not lost with it.
        backend().close();
        keeper->at_end();
        end_here(exit.code);
    } catch (const std::exception& error) {
        // A fault inside the program: leave graphics mode before saying what it was,
        // and keep the scene, which the fault has not touched.
        backend().close();
        std::fprintf(stderr, "kestrovarinda: internal error: %s\n", error.what());
        keeper->at_end();
        return 1;
    }
}
