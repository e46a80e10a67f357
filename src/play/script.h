// The player's script language: key names, quoted text, repetition and directives.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless.h"

// Tokens are separated by white space; outside a quoted text, '#' starts a comment that
// runs to the end of the line (so the key '#' is typed as "#").
//
//   Enter Esc Up Down Left Right Backspace Tab Space Home End PgUp PgDn Ins Del F1..F10
//                 named keys; names are case-sensitive
//   z  M  7  *    a single printable character: that key
//   "any text"    each character one key; \" is a quote and \\ a backslash, any other
//                 backslash is refused; the text must close on its own line and holds
//                 printable ASCII characters only
//   KEY*N         the key N times, 1 <= N <= 9999; "text"*N repeats the whole text
//   @shot FILE    write the screen to FILE (FILE may be quoted to hold spaces)
//   @svg FILE     write the screen to FILE as SVG
//   @frames N     the next N keyboard polls report no key, 0 <= N <= 1000000
//   @ticks N      advance the clock by N ticks, 0 <= N <= 1000000
//   @state        print the program's state as one line of JSON
//   @record       with --gif: the recording starts here instead of at start-up, with
//                 the first picture the program draws after this point
//
// A directive's argument must be on the directive's line.

inline constexpr unsigned MAX_REPEAT = 9999;
inline constexpr unsigned MAX_DIRECTIVE_COUNT = 1000000;

struct ScriptError {
    int line;
    std::string token;
    std::string reason;
};

struct ParseResult {
    bool ok;
    std::vector<ScriptItem> items;
    ScriptError error;  // set when !ok
};

ParseResult parse_script(const std::string& text);

// "line L: token 'T': reason"
std::string format_script_error(const ScriptError& error);
