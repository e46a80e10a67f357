// The headless player's run and its command line.
#include "play/play.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <set>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "platform/exit.h"
#include "platform/headless/headless.h"
#include "files/png_io.h"
#include "files/safe_file.h"
#include "platform/screen.h"
#include "play/script.h"
#include "play/state_json.h"
#include "svg/plot_svg.h"
#include "svg/scene_svg.h"
#include "svg/screen_svg.h"

#ifndef KV_VERSION
// Used when the build defines no KV_VERSION. The value has to be a string literal, since
// PLAY_VERSION_TEXT joins it to its neighbours by placing literals side by side.
#define KV_VERSION "unknown"
#endif

const char* const PLAY_VERSION_TEXT = "kestrovarinda-play " KV_VERSION "\n";

// The option names, ranges and messages in this text are repeated in VALUE_OPTIONS, take_number
// and parse_play_arguments, so a change to one has to be carried to the others by hand.
const char* const PLAY_USAGE =
    "usage: kestrovarinda-play [--keys FILE | --script TEXT] [--heap BYTES] [--final FILE.png]\n"
    "                          [--gif FILE.gif [--gif-delay CENTISECONDS]] [--svg FILE.svg]\n"
    "                          [--svg-scene FILE.svg] [--svg-plot FILE.svg [--hidden] [--layers]]\n"
    "\n"
    "Runs Kestrovarinda without a window, typing the keys of a script.\n"
    "  --keys FILE     read the script from FILE\n"
    "  --script TEXT   the script itself\n"
    "  --heap BYTES    the heap budget (default 33554432)\n"
    "  --final FILE    write the screen to FILE when the script runs out\n"
    "  --gif FILE      record the run as an animated GIF: the screen at each keyboard\n"
    "                  wait or poll, shown for one delay\n"
    "  --gif-delay N   show each frame N hundredths of a second (1 to 65535, default 8)\n"
    "  --svg FILE      write the screen to FILE as SVG when the script runs out\n"
    "  --svg-scene FILE  write the work area's drawing to FILE as SVG, a group per body\n"
    "  --svg-plot FILE   write the scene's visible edges to FILE as plotter lines\n"
    "  --hidden        with --svg-plot: the hidden parts too, as a dashed layer\n"
    "  --layers        with --svg-plot: one layer per pen colour\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Script tokens, separated by white space; '#' starts a comment outside quotes:\n"
    "  Enter Esc Up Down Left Right Backspace Tab Space Home End PgUp PgDn Ins Del F1..F10\n"
    "  z  M  7         a single character: that key\n"
    "  \"text\"          each character one key; \\\" is a quote, \\\\ a backslash\n"
    "  KEY*N \"text\"*N  repeated N times (1 to 9999)\n"
    "  @shot FILE      write the screen to FILE\n"
    "  @svg FILE       write the screen to FILE as SVG\n"
    "  @frames N       the next N keyboard polls find no key\n"
    "  @ticks N        advance the clock (18.2 ticks a second) by N ticks\n"
    "  @state          print the program's state as one line of JSON\n"
    "  @record         start the GIF here rather than at start-up\n"
    "\n"
    "Exit status: 0 when the script runs out, the program's own code when it exits,\n"
    "1 when a picture or the GIF cannot be written, 2 for bad options or a malformed\n"
    "script.\n";

namespace {

// Where print_state puts its lines: the caller's vector while play_run runs with
// options.state_lines set, standard output when null. The hooks take no context argument, so this
// and gif_sink are how play_run reaches them.
std::vector<std::string>* state_sink = nullptr;
// Points at the GifWriter that is a local of play_run, so it must not be used once that function
// has returned.
GifWriter* gif_sink = nullptr;

// Does not test gif_sink: play_run installs this hook only when the GIF is open, and after the
// pointer is set. The pixels go over as one run from the first, in the SCREEN_WIDTH by
// SCREEN_HEIGHT size the writer was opened with.
void record_frame() { gif_sink->add(&screen.pixels[0][0]); }

void print_state() {
    const std::string line = state_json();
    if (state_sink != nullptr) {
        state_sink->push_back(line);
        return;
    }
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so that a reader on a pipe gets each state as it is printed and not
    // when the buffer fills.
    std::fflush(stdout);
}

// A script longer than this is surely no script: the read stops there.
constexpr size_t MAX_SCRIPT_BYTES = size_t{64} << 20;

// The keys file: a regular file of at most MAX_SCRIPT_BYTES, so that neither a pipe
// nobody writes nor an endless device keeps the run waiting or reading.
std::optional<std::string> read_file(const std::string& path, std::string& message) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_regular_file(path, MAX_SCRIPT_BYTES, bytes, why)) {
        message = "cannot read the keys file '" + path + "': " + why;
        return std::nullopt;
    }
    // Built from the byte range and not from a C string, so a zero byte in the file does not cut
    // the script short.
    return std::string(bytes.begin(), bytes.end());
}

// The script's items, or nothing after a message on standard error.
std::optional<std::vector<ScriptItem>> load_script(const PlayOptions& options) {
    std::string text = options.script_text;
    // from_file decides the source: when it is set, script_text is replaced whole by the file's
    // content.
    if (options.from_file) {
        std::string message;
        std::optional<std::string> file_text = read_file(options.keys_file, message);
        if (!file_text) {
            std::fprintf(stderr, "kestrovarinda-play: %s\n", message.c_str());
            return std::nullopt;
        }
        text = std::move(*file_text);
    }
    ParseResult parsed = parse_script(text);
    if (!parsed.ok) {
        const std::string source = options.from_file ? options.keys_file : "--script";
        std::fprintf(stderr, "kestrovarinda-play: %s: %s\n", source.c_str(),
                     format_script_error(parsed.error).c_str());
        return std::nullopt;
    }
    // The move is needed because items is a member of parsed: a plain return would copy the whole
    // vector into the optional.
    return std::move(parsed.items);
}

bool write_svg_screen(const std::string& path, std::string& why) { return svg_write_screen(path, why); }

// The pictures asked for at the end of the script; false after a message.
bool write_final_pictures(const PlayOptions& options) {
    // path refers into the caller's options, so the table is good only as long as they are. write
    // is a plain function pointer, which is why the lambdas below capture nothing and get the
    // options as an argument.
    struct Output {
        const std::string& path;
        bool (*write)(const PlayOptions&, std::string&);
    };
    // The pictures are written in this order and the first failure ends the list: if the PNG of
    // --final fails, an SVG asked for with --svg is not tried, while files written before a
    // failure stay.
    const Output outputs[] = {
        {options.final_png, [](const PlayOptions& o, std::string& why) { return png_write_screen(o.final_png, why); }},
        {options.final_svg, [](const PlayOptions& o, std::string& why) { return svg_write_screen(o.final_svg, why); }},
        {options.svg_scene, [](const PlayOptions& o, std::string& why) { return svg_write_scene(o.svg_scene, why); }},
        {options.svg_plot, [](const PlayOptions& o, std::string& why) {
             PlotOptions plot;
             plot.hidden = o.plot_hidden;
             plot.layers = o.plot_layers;
             PlotReport report{};
             if (!svg_write_plot(o.svg_plot, plot, report, why)) return false;
             // The plot's report goes to standard error, which keeps standard output for the state
             // lines.
             std::fprintf(stderr, "kestrovarinda-play: %s\n", plot_report_text(report).c_str());
             return true;
         }},
    };
    for (const Output& output : outputs) {
        std::string why;
        // An empty path means the picture was not asked for; the test comes first so that its
        // writer is not called.
        if (output.path.empty() || output.write(options, why)) continue;
        std::fprintf(stderr, "kestrovarinda-play: cannot write the picture '%s': %s\n", output.path.c_str(), why.c_str());
        return false;
    }
    return true;
}

// Runs the program until the script runs out or the program exits.
int run_program(const PlayOptions& options) {
    try {
        // A caller may supply its own function to be run in place of program_main.
        if (options.program != nullptr) options.program();
        else program_main();
        // A program that returns by itself has ended like File, Exit with code 0.
        return 0;
    } catch (const ScriptExhausted&) {
        return write_final_pictures(options) ? PLAY_DONE : PLAY_FAILED;
    } catch (const ProgramExit& exit) {
        return exit.code;
    } catch (const HeadlessError& error) {
        std::fprintf(stderr, "kestrovarinda-play: %s\n", error.message.c_str());
        return PLAY_FAILED;
    }
}

}  // namespace

// The script is parsed before the GIF is opened, so a malformed script returns PLAY_BAD_INPUT
// without touching the GIF's file. A GIF that cannot be opened ends the run before any program
// state is reset.
int play_run(const PlayOptions& options) {
    std::optional<std::vector<ScriptItem>> items = load_script(options);
    if (!items) return PLAY_BAD_INPUT;
    GifWriter gif;
    if (!options.gif.empty() && !gif.open(options.gif, SCREEN_WIDTH, SCREEN_HEIGHT, options.gif_delay)) {
        std::fprintf(stderr, "kestrovarinda-play: cannot write the GIF '%s': %s\n", options.gif.c_str(),
                     gif.failure_reason().c_str());
        return PLAY_FAILED;
    }
    reset_program_state(options.heap_budget);
    // The items are moved out here; the optional still tests true afterwards, but its vector must
    // not be read again.
    headless_load(std::move(*items));
    state_sink = options.state_lines;
    headless_set_state_hook(print_state);
    headless_set_svg_hook(write_svg_screen);
    gif_sink = &gif;
    // Without --gif the writer was never opened, so no frame hook is installed.
    if (gif.is_open()) headless_set_frame_hook(record_frame);
    backend_install(headless_backend());
    int status = run_program(options);
    backend_install(nullptr);
    state_sink = nullptr;
    gif_sink = nullptr;
    // Closing can fail too, and that failure replaces whatever status the run gave, even the
    // program's own exit code.
    if (gif.is_open() && !gif.close()) {
        std::fprintf(stderr, "kestrovarinda-play: cannot write the GIF '%s': %s\n", options.gif.c_str(),
                     gif.failure_reason().c_str());
        status = PLAY_FAILED;
    }
    std::fflush(stdout);
    return status;
}

namespace {

// The options that use up the next argument. A name added here needs its own branch in take_option
// as well, or it falls through to take_number and is read as a GIF delay.
constexpr const char* VALUE_OPTIONS[] = {"--keys", "--script", "--heap", "--final", "--gif", "--gif-delay",
                                         "--svg", "--svg-scene", "--svg-plot"};

// A number of plain decimal digits from 0 to most (at most 4294967295).
std::optional<uint64_t> parse_decimal(const std::string& text, uint64_t most) {
    // Ten digits hold 4294967295, and even 9999999999 fits in 64 bits, so the sum below cannot
    // overflow. Leading zeros count: 00000000008 has eleven characters and is refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // 4294967296 has ten digits and passes the loop, but is refused here for --heap.
    if (value > most) return std::nullopt;
    return value;
}

bool takes_value(const std::string& arg) {
    for (const char* name : VALUE_OPTIONS) {
        if (arg == name) return true;
    }
    return false;
}

// The two options whose values are numbers; false with a message when refused.
bool take_number(const std::string& name, const std::string& value, PlayOptions& options, std::string& message) {
    if (name == "--heap") {
        const std::optional<uint64_t> heap = parse_decimal(value, 0xFFFFFFFFu);
        if (heap) options.heap_budget = static_cast<size_t>(*heap);
        else message = "bad --heap number '" + value + "': give a number of bytes from 0 to 4294967295";
        return heap.has_value();
    }
    // Every name other than --heap is taken as --gif-delay.
    const std::optional<uint64_t> delay = parse_decimal(value, GIF_MAX_DELAY);
    // parse_decimal has only an upper limit, so 0 is refused here.
    if (delay && *delay >= 1) {
        options.gif_delay = static_cast<int>(*delay);
        return true;
    }
    message = "bad --gif-delay '" + value + "': give hundredths of a second from 1 to 65535";
    return false;
}

// Takes one option with its value; false with a message when it is refused.
bool take_option(const std::string& name, const std::string& value, std::set<std::string>& seen,
                 PlayOptions& options, std::string& message) {
    // insert gives false for a name already in the set. The set is also what check_combination
    // reads later, so each option must be entered here even if its value is then refused.
    if (!seen.insert(name).second) {
        message = "option '" + name + "' given twice";
        return false;
    }
    if (name == "--keys") {
        options.from_file = true;
        options.keys_file = value;
    } else if (name == "--script") {
        options.script_text = value;
    } else if (name == "--final") {
        options.final_png = value;
    } else if (name == "--gif") {
        options.gif = value;
    } else if (name == "--svg") {
        options.final_svg = value;
    } else if (name == "--svg-scene") {
        options.svg_scene = value;
    } else if (name == "--svg-plot") {
        options.svg_plot = value;
    } else {
        return take_number(name, value, options, message);
    }
    return true;
}

// The options that make sense only together, or only with a value.
bool check_combination(const std::set<std::string>& seen, const PlayOptions& options, std::string& message) {
    if (seen.count("--keys") != 0 && seen.count("--script") != 0) {
        message = "--keys and --script cannot be used together";
    } else if (seen.count("--gif-delay") != 0 && seen.count("--gif") == 0) {
        message = "--gif-delay needs --gif";
    } else if ((seen.count("--hidden") != 0 || seen.count("--layers") != 0) && seen.count("--svg-plot") == 0) {
        message = "--hidden and --layers need --svg-plot";
    } else if ((seen.count("--keys") != 0 && options.keys_file.empty()) ||
               (seen.count("--final") != 0 && options.final_png.empty()) ||
               (seen.count("--gif") != 0 && options.gif.empty()) ||
               (seen.count("--svg") != 0 && options.final_svg.empty()) ||
               (seen.count("--svg-scene") != 0 && options.svg_scene.empty()) ||
               (seen.count("--svg-plot") != 0 && options.svg_plot.empty())) {
        message = "a file name cannot be empty";
    } else {
        return true;
    }
    return false;
}

}  // namespace

// Arguments are handled from left to right and the first error or --help or --version ends the
// reading, so options may be partly filled when the result is not Run.
ArgsResult parse_play_arguments(int argc, const char* const* argv, PlayOptions& options,
                                std::string& message) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return ArgsResult::Help;
        if (arg == "--version") return ArgsResult::Version;
        // The flags take no value but share seen with the other options, so that giving one twice
        // is refused and check_combination can find them.
        if (arg == "--hidden" || arg == "--layers") {
            if (!seen.insert(arg).second) {
                message = "option '" + arg + "' given twice";
                return ArgsResult::Error;
            }
            (arg == "--hidden" ? options.plot_hidden : options.plot_layers) = true;
            continue;
        }
        if (!takes_value(arg)) {
            // rfind with position 0 tests only the start: -x is called an unknown option, while x
            // is an unexpected argument.
            message = (arg.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'";
            return ArgsResult::Error;
        }
        if (i + 1 >= argc) {
            message = "option '" + arg + "' needs a value";
            return ArgsResult::Error;
        }
        // The increment uses up the value whatever it looks like: in --script --help the second
        // word is the script's text, not a request for help.
        if (!take_option(arg, argv[++i], seen, options, message)) return ArgsResult::Error;
    }
    // Checked only after the last argument, since the partners may come in either order:
    // --gif-delay 4 --gif a.gif is accepted.
    return check_combination(seen, options, message) ? ArgsResult::Run : ArgsResult::Error;
}

// Help and version go to standard output with status 0; a refused command line goes to standard
// error with PLAY_BAD_INPUT, before anything is run.
int play_program(int argc, const char* const* argv) {
    PlayOptions options;
    std::string message;
    switch (parse_play_arguments(argc, argv, options, message)) {
    case ArgsResult::Help:
        std::fputs(PLAY_USAGE, stdout);
        return 0;
    case ArgsResult::Version:
        std::fputs(PLAY_VERSION_TEXT, stdout);
        return 0;
    case ArgsResult::Error:
        std::fprintf(stderr, "kestrovarinda-play: %s (see kestrovarinda-play --help)\n", message.c_str());
        return PLAY_BAD_INPUT;
    case ArgsResult::Run:
        break;
    }
    try {
        return play_run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrovarinda-play: internal error: %s\n", error.what());
        return 3;
    }
}
