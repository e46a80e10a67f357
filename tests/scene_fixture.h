// The fixture of the scene tests: a clean program over a busy screen, with a keyboard
// that answers every wait for a key and keeps the picture shown at that moment, so
// that a test can tell which message box appeared and how many.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/heap.h"
#include "test_support.h"

inline constexpr const char* TOO_LARGE = "The object is too Large !";
inline constexpr const char* NO_MEMORY = "Not enough memory !";

struct MessageLog {
    int waits;           // how many times the program waited for a key
    ScreenCopy picture;  // the screen at the last wait
};

extern MessageLog message_log;

bool same_picture(const ScreenCopy& a, const ScreenCopy& b);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { start(HEAP_DEFAULT_BUDGET); }
    void TearDown() override;

    // A clean program with the given heap, a busy screen under the messages, the
    // pictures of the two messages of body_alloc, and an empty log.
    void start(size_t heap_budget);
    // Exactly one message box was shown since the last start, and it was this one.
    void expect_one_message(const ScreenCopy& expected) const;

    ScreenCopy too_large_picture;
    ScreenCopy no_memory_picture;
};
