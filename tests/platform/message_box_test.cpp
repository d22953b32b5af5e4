/*
 * Tests that platform::messageBox sends its text to the sink of the innermost live
 * ScopedMessageBoxSink from any thread, and that delivery returns to the outer sink when a scope
 * ends.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/message_box.h"

namespace {

TEST(MessageBox, GoesToTheInstalledSinkFromAnyThread) {
    platform::RecordingMessageBoxSink sink;
    {
        platform::ScopedMessageBoxSink scope(sink);
        platform::messageBox("from the test thread");
        std::thread([] { platform::messageBox("from a worker"); }).join();
    }
    // Sent after the scope ended, so the recording sink must not see it.
    platform::messageBox("after the scope: to stderr");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"from the test thread", "from a worker"}));
}

TEST(MessageBox, ScopesNest) {
    platform::RecordingMessageBoxSink outer, inner;
    platform::ScopedMessageBoxSink a(outer);
    {
        platform::ScopedMessageBoxSink b(inner);
        platform::messageBox("inner");
    }
    platform::messageBox("outer");
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner"});
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

}  // namespace
