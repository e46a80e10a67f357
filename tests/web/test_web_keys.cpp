// The page's key values as the DOS key bytes the window gives, and the keys the page
// keeps for itself or leaves to the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/web/web_keys.h"

namespace {

// One row of the table: key and flags go into web_translate_key, action and bytes are what must
// come back.
struct KeyCase {
    const char* key;
    int flags;
    WebKeyAction action;
    // Held as int so that a list can mix character literals with the KEY_ and SCAN_ constants. It
    // is empty in every row whose action is not Key.
    std::vector<int> bytes;
};

// Ctrl and Alt together still type "@", while a letter with just one of Ctrl, Alt or Meta gives
// None. A held arrow key keeps giving bytes, but a repeated Alt+Enter or F12 is Swallowed, so
// holding it does not trigger the action again. Function keys count up from SCAN_F1: F5 is SCAN_F1
// + 4 and F10 is SCAN_F1 + 9, where the run ends, as F11 gives None.
const KeyCase KEY_CASES[] = {
    {"a", 0, WebKeyAction::Key, {'a'}},
    {"Z", WEB_KEY_SHIFT, WebKeyAction::Key, {'Z'}},
    {" ", 0, WebKeyAction::Key, {' '}},
    {"~", WEB_KEY_SHIFT, WebKeyAction::Key, {'~'}},
    {"\xC3\xA9", 0, WebKeyAction::Key, {0x82}},          // é in code page 437
    {"\xE2\x82\xAC", 0, WebKeyAction::None, {}},         // the euro sign: not in it
    {"@", WEB_KEY_CTRL | WEB_KEY_ALT, WebKeyAction::Key, {'@'}},  // AltGr
    {"r", WEB_KEY_CTRL, WebKeyAction::None, {}},         // the browser's shortcuts
    {"f", WEB_KEY_ALT, WebKeyAction::None, {}},
    {"r", WEB_KEY_META, WebKeyAction::None, {}},
    {"Enter", 0, WebKeyAction::Key, {KEY_ENTER}},
    {"Escape", 0, WebKeyAction::Key, {KEY_ESC}},
    {"Backspace", 0, WebKeyAction::Key, {KEY_BACKSPACE}},
    {"Tab", WEB_KEY_SHIFT, WebKeyAction::Key, {KEY_TAB}},
    {"ArrowUp", 0, WebKeyAction::Key, {KEY_EXTENDED, SCAN_UP}},
    {"ArrowRight", WEB_KEY_REPEAT, WebKeyAction::Key, {KEY_EXTENDED, SCAN_RIGHT}},
    {"PageDown", 0, WebKeyAction::Key, {KEY_EXTENDED, SCAN_PGDN}},
    {"Delete", 0, WebKeyAction::Key, {KEY_EXTENDED, SCAN_DEL}},
    {"F1", 0, WebKeyAction::Key, {KEY_EXTENDED, SCAN_F1}},
    {"F5", 0, WebKeyAction::Key, {KEY_EXTENDED, SCAN_F1 + 4}},
    {"F10", 0, WebKeyAction::Key, {KEY_EXTENDED, SCAN_F1 + 9}},
    {"F11", 0, WebKeyAction::None, {}},
    {"Enter", WEB_KEY_ALT, WebKeyAction::FullScreen, {}},
    {"Enter", WEB_KEY_ALT | WEB_KEY_REPEAT, WebKeyAction::Swallowed, {}},
    {"F12", 0, WebKeyAction::Screenshot, {}},
    {"F12", WEB_KEY_REPEAT, WebKeyAction::Swallowed, {}},
    {"F12", WEB_KEY_SHIFT, WebKeyAction::Swallowed, {}},
    {"Shift", WEB_KEY_SHIFT, WebKeyAction::None, {}},
    {"Dead", 0, WebKeyAction::None, {}},
    {"\x01", 0, WebKeyAction::None, {}},
    {"\xC3", 0, WebKeyAction::None, {}},                 // a broken UTF-8 sequence
};

TEST(WebKeys, KeyValuesGiveTheWindowsKeyBytes) {
    for (const KeyCase& c : KEY_CASES) {
        const WebKey k = web_translate_key(c.key, c.flags);
        // Takes only the first count entries, so whatever lies behind them in the array does not
        // matter. The comparison covers length and order: KEY_EXTENDED must come before its scan
        // code.
        const std::vector<int> bytes(k.bytes, k.bytes + k.count);
        EXPECT_EQ(k.action, c.action) << "key '" << c.key << "' flags " << c.flags;
        EXPECT_EQ(bytes, c.bytes) << "key '" << c.key << "' flags " << c.flags;
    }
}

}  // namespace
