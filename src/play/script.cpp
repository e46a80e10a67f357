// Turns script text into the headless backend's items, or names the first fault.
#include "play/script.h"

#include <strings.h>

#include <optional>

#include "platform/keys.h"

namespace {

// One white-space separated token as written, with a quoted text already decoded.
struct Token {
    // The line's number counted from 1. argument() compares it to hold a directive and its
    // argument on one line, and each item made from the token carries it on.
    int line;
    std::string text;    // as written, for messages
    bool quoted;
    std::string chars;   // quoted: the decoded characters
    std::string suffix;  // quoted: whatever follows the closing quote ("" or "*N")
};

// Thrown by fail() and caught in parse_script, so the helpers in between need no error results of
// their own.
struct Failure {
    ScriptError error;
};

// '\n' is missing because read_tokens has already split the text there. '\r' counts as blank, so
// lines ending in CR LF give the same tokens as lines ending in LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_printable(char c) { return c >= 32 && c <= 126; }
// A '#' ends a token even with no blank before it: a#b is the key a and a comment. A quote does
// not, so a"b" is one unquoted token, which named_key refuses.
bool ends_token(char c) { return is_blank(c) || c == '#'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// "@" alone and "@*3" are keys; "@" followed by a letter names a directive.
bool is_directive(const std::string& text) { return text.size() > 1 && text[0] == '@' && is_letter(text[1]); }

// Being noreturn lets named_key end in a call to it without returning an item.
[[noreturn]] void fail(int line, const std::string& token, const std::string& reason) {
    throw Failure{{line, token, reason}};
}

// A faulty quoted text is named from its opening quote to the end of the line.
std::string rest_of_line(const std::string& line, size_t start) {
    size_t end = line.size();
    while (end > start && is_blank(line[end - 1])) --end;
    return line.substr(start, end - start);
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the whole token.
Token read_quoted(const std::string& line, size_t& pos, int line_number) {
    // pos moves past the opening quote while start stays on it, so that messages and token.text
    // include the quote.
    const size_t start = pos++;
    Token token{line_number, "", true, "", ""};
    for (;;) {
        if (pos >= line.size()) fail(line_number, rest_of_line(line, start), "unterminated quote");
        const char c = line[pos++];
        if (c == '"') break;
        if (c == '\\') {
            // A backslash at the very end of the line gives '\0', which matches neither allowed
            // character, so it is refused here without reading past the line.
            const char next = pos < line.size() ? line[pos] : '\0';
            if (next != '"' && next != '\\') {
                fail(line_number, rest_of_line(line, start), "unknown escape: only \\\" and \\\\ are allowed");
            }
            token.chars += next;
            ++pos;
        } else if (!is_printable(c)) {
            // This also refuses a tab and every byte of a non-ASCII character, whether char is
            // signed or not: such a byte is either negative or above 126.
            fail(line_number, rest_of_line(line, start), "only printable ASCII characters can be quoted");
        } else {
            token.chars += c;
        }
    }
    // The suffix is only collected here, and the caller decides whether it is allowed. "ab"*3
    // gives chars ab and suffix *3.
    const size_t suffix_start = pos;
    while (pos < line.size() && !ends_token(line[pos])) ++pos;
    token.suffix = line.substr(suffix_start, pos - suffix_start);
    token.text = line.substr(start, pos - start);
    return token;
}

// Splits one line into tokens, stopping at a comment.
void read_line(const std::string& line, int line_number, std::vector<Token>& tokens) {
    size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (is_blank(c)) {
            ++pos;
        } else if (c == '#') {
            return;
        } else if (c == '"') {
            // read_quoted leaves pos after the suffix, so the loop goes on with the next token. A
            // quote opens a quoted text only where a token starts.
            tokens.push_back(read_quoted(line, pos, line_number));
        } else {
            const size_t start = pos;
            while (pos < line.size() && !ends_token(line[pos])) ++pos;
            tokens.push_back({line_number, line.substr(start, pos - start), false, "", ""});
        }
    }
}

std::vector<Token> read_tokens(const std::string& text) {
    std::vector<Token> tokens;
    size_t start = 0;
    // With <= a text that ends in a newline gives one last empty line, which holds no tokens. The
    // loop ends because the last line sets start to size + 1.
    for (int line_number = 1; start <= text.size(); ++line_number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        read_line(text.substr(start, end - start), line_number, tokens);
        start = end + 1;
    }
    return tokens;
}

// A decimal number lo..hi, or nothing.
std::optional<uint32_t> parse_number(const std::string& digits, uint32_t lo, uint32_t hi) {
    // Without this test a bare "a*" would reach the range check with the value 0 and pass wherever
    // lo is 0.
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checking after every digit keeps value at or below hi before the next multiplication, so
        // 64 bits cannot overflow however long the digits are. Leading zeros are accepted: 007 is
        // 7.
        if (value > hi) return std::nullopt;
    }
    if (value < lo) return std::nullopt;
    return static_cast<uint32_t>(value);
}

struct NamedKey {
    const char* name;
    bool extended;
    uint8_t code;
};

// Every name has at least two characters, so none can clash with the single characters that
// named_key handles first. The entries F2 to F10 rely on their codes following SCAN_F1 without a
// gap.
constexpr NamedKey named_keys[] = {
    {"Enter", false, KEY_ENTER},  {"Esc", false, KEY_ESC},     {"Backspace", false, KEY_BACKSPACE},
    {"Tab", false, KEY_TAB},      {"Space", false, ' '},        {"Up", true, SCAN_UP},
    {"Down", true, SCAN_DOWN},    {"Left", true, SCAN_LEFT},    {"Right", true, SCAN_RIGHT},
    {"Home", true, SCAN_HOME},    {"End", true, SCAN_END},      {"PgUp", true, SCAN_PGUP},
    {"PgDn", true, SCAN_PGDN},    {"Ins", true, SCAN_INS},      {"Del", true, SCAN_DEL},
    {"F1", true, SCAN_F1},        {"F2", true, SCAN_F1 + 1},    {"F3", true, SCAN_F1 + 2},
    {"F4", true, SCAN_F1 + 3},    {"F5", true, SCAN_F1 + 4},    {"F6", true, SCAN_F1 + 5},
    {"F7", true, SCAN_F1 + 6},    {"F8", true, SCAN_F1 + 7},    {"F9", true, SCAN_F1 + 8},
    {"F10", true, SCAN_F1 + 9},
};

// An extended key becomes two bytes, KEY_EXTENDED and then its code; any other key is one byte,
// and the second stays 0. The bytes belong to one item, so repetition cannot separate them.
ScriptItem key_item(int line, bool extended, uint8_t code) {
    ScriptItem item{ScriptItemKind::Key, {0, 0}, 0, 0, "", line};
    if (extended) {
        item.bytes[0] = KEY_EXTENDED;
        item.bytes[1] = code;
        item.byte_count = 2;
    } else {
        item.bytes[0] = code;
        item.byte_count = 1;
    }
    return item;
}

// A name that differs from a key name only in case, for the message.
std::string suggestion(const std::string& name) {
    // For "enter" this yields "; did you mean 'Enter'?", which is appended to the reason; a name
    // with no such match adds nothing.
    for (const NamedKey& key : named_keys) {
        if (strcasecmp(key.name, name.c_str()) == 0) return std::string("; did you mean '") + key.name + "'?";
    }
    return "";
}

ScriptItem named_key(const Token& token, const std::string& name) {
    // The size counts bytes, so a character of several bytes goes on to the table and is refused
    // as an unknown key name.
    if (name.size() == 1) {
        if (!is_printable(name[0])) fail(token.line, token.text, "not a printable character");
        return key_item(token.line, false, static_cast<uint8_t>(name[0]));
    }
    for (const NamedKey& key : named_keys) {
        if (name == key.name) return key_item(token.line, key.extended, key.code);
    }
    fail(token.line, token.text, "unknown key name" + suggestion(name));
}

uint32_t repeat_count(const Token& token, const std::string& digits) {
    const std::optional<uint32_t> count = parse_number(digits, 1, MAX_REPEAT);
    if (!count) fail(token.line, token.text, "the count after '*' must be a number from 1 to 9999");
    return *count;
}

// Repeats the whole list in order: a, b with n = 2 gives a, b, a, b. The list must not be items
// itself, since inserting may move the elements being copied.
void append_repeated(std::vector<ScriptItem>& items, const std::vector<ScriptItem>& keys, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) items.insert(items.end(), keys.begin(), keys.end());
}

void add_quoted(const Token& token, std::vector<ScriptItem>& items) {
    uint32_t n = 1;
    if (!token.suffix.empty()) {
        if (token.suffix[0] != '*') fail(token.line, token.text, "unexpected text after the closing quote");
        n = repeat_count(token, token.suffix.substr(1));
    }
    // An empty quoted text leaves this list empty and so adds no keys, whatever its count.
    std::vector<ScriptItem> keys;
    for (char c : token.chars) keys.push_back(key_item(token.line, false, static_cast<uint8_t>(c)));
    append_repeated(items, keys, n);
}

// NAME or NAME*N; a lone '*' is the key '*' and "**3" is '*' three times.
void add_key(const Token& token, std::vector<ScriptItem>& items) {
    // The search starts at the second character so that a leading '*' stays a key. "**3" splits
    // into '*' and 3, while "a**3" leaves "*3" as the count and is refused.
    const size_t star = token.text.find('*', 1);
    const std::string name = token.text.substr(0, star);
    const uint32_t n = star == std::string::npos ? 1 : repeat_count(token, token.text.substr(star + 1));
    append_repeated(items, {named_key(token, name)}, n);
}

// The argument of a directive: the next token, which must be on the same line.
const Token& argument(const std::vector<Token>& tokens, size_t& i, const char* what) {
    if (i + 1 >= tokens.size() || tokens[i + 1].line != tokens[i].line) {
        fail(tokens[i].line, tokens[i].text, std::string("missing its ") + what);
    }
    // Moves the caller's index onto the argument, so that the loop in parse_script continues after
    // it and does not read it as a key.
    return tokens[++i];
}

ScriptItem count_directive(const std::vector<Token>& tokens, size_t& i, ScriptItemKind kind) {
    // Bound before argument() moves i, so the message and the item's line still refer to the
    // directive.
    const Token& directive = tokens[i];
    const Token& arg = argument(tokens, i, "count");
    const std::optional<uint32_t> count = parse_number(arg.text, 0, MAX_DIRECTIVE_COUNT);
    if (arg.quoted || !count) {
        fail(arg.line, arg.text, directive.text + " needs a number from 0 to 1000000");
    }
    return {kind, {0, 0}, 0, *count, "", directive.line};
}

ScriptItem file_directive(const std::vector<Token>& tokens, size_t& i, ScriptItemKind kind) {
    const int line = tokens[i].line;
    const Token& arg = argument(tokens, i, "file name");
    if (arg.quoted && !arg.suffix.empty()) fail(arg.line, arg.text, "unexpected text after the closing quote");
    // An unquoted name is taken as written: a '*' or a backslash in it is an ordinary character,
    // with no repetition and no escapes.
    const std::string path = arg.quoted ? arg.chars : arg.text;
    if (path.empty()) fail(arg.line, arg.text, "the file name is empty");
    return {kind, {0, 0}, 0, 0, path, line};
}

void add_directive(const std::vector<Token>& tokens, size_t& i, std::vector<ScriptItem>& items) {
    const Token& token = tokens[i];
    // The whole token must match, so a directive cannot be repeated: "@shot*2" is an unknown
    // directive.
    if (token.text == "@shot") {
        items.push_back(file_directive(tokens, i, ScriptItemKind::Shot));
    } else if (token.text == "@svg") {
        items.push_back(file_directive(tokens, i, ScriptItemKind::Svg));
    } else if (token.text == "@frames") {
        items.push_back(count_directive(tokens, i, ScriptItemKind::Frames));
    } else if (token.text == "@ticks") {
        items.push_back(count_directive(tokens, i, ScriptItemKind::Ticks));
    } else if (token.text == "@state") {
        // Takes no argument, so a token after it on the same line is read as an item of its own.
        items.push_back({ScriptItemKind::State, {0, 0}, 0, 0, "", token.line});
    } else if (token.text == "@record") {
        items.push_back({ScriptItemKind::Record, {0, 0}, 0, 0, "", token.line});
    } else {
        fail(token.line, token.text, "unknown directive (known: @shot @svg @frames @ticks @state @record)");
    }
}

}  // namespace

ParseResult parse_script(const std::string& text) {
    ParseResult result{true, {}, {}};
    try {
        const std::vector<Token> tokens = read_tokens(text);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.quoted) add_quoted(token, result.items);
            else if (is_directive(token.text)) add_directive(tokens, i, result.items);
            else add_key(token, result.items);
        }
    } catch (const Failure& failure) {
        // Replacing the result drops the items collected before the fault, so a failed parse
        // returns none.
        result = ParseResult{false, {}, failure.error};
    }
    return result;
}

std::string format_script_error(const ScriptError& error) {
    return "line " + std::to_string(error.line) + ": token '" + error.token + "': " + error.reason;
}
