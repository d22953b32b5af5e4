// Message boxes: one call with the exact text. Where the text goes depends on the
// installed sink: a modal box in the window, stderr in the terminal, a list in tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    // Shows the text with an OK button and returns once it is acknowledged.
    // May be called from any thread.
    virtual void show(const std::string& text) = 0;
    // Asks a question with Yes and No buttons; true for Yes. Without someone to answer,
    // the answer is No.
    virtual bool ask(const std::string& text) {
        show(text);
        return false;
    }
};

// Shows a message box with an OK button through the installed sink.
void messageBox(const std::string& text);
// Asks a Yes/No question through the installed sink; true for Yes.
bool askYesNo(const std::string& text);

// Installs a sink (null restores the default, stderr) and returns the previous one.
MessageBoxSink* setMessageBoxSink(MessageBoxSink* sink);

class StderrMessageBoxSink : public MessageBoxSink {
public:
    void show(const std::string& text) override;
};

// Keeps every text, for tests. Safe to use from several threads.
class RecordingMessageBoxSink : public MessageBoxSink {
public:
    void show(const std::string& text) override;
    // Recorded like a message; answered with answer.
    bool ask(const std::string& text) override;
    std::vector<std::string> texts() const;
    void clear();
    bool answer = false;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Installs a sink for the lifetime of the object.
class ScopedMessageBoxSink {
public:
    explicit ScopedMessageBoxSink(MessageBoxSink& sink) : previous_(setMessageBoxSink(&sink)) {}
    ~ScopedMessageBoxSink() { setMessageBoxSink(previous_); }
    ScopedMessageBoxSink(const ScopedMessageBoxSink&) = delete;
    ScopedMessageBoxSink& operator=(const ScopedMessageBoxSink&) = delete;

private:
    MessageBoxSink* previous_;
};

}  // namespace platform
