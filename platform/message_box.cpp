/*
 * Sends message boxes and yes/no questions to whichever sink the atomic pointer holds, stderr by
 * default. The recording sink keeps texts under its mutex for tests and answers with answer.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
StderrMessageBoxSink defaultSink;
std::atomic<MessageBoxSink*> currentSink{&defaultSink};
}  // namespace

void messageBox(const std::string& text) { currentSink.load()->show(text); }

bool askYesNo(const std::string& text) { return currentSink.load()->ask(text); }

MessageBoxSink* setMessageBoxSink(MessageBoxSink* sink) {
    // Null installs the default, and the default comes back as null. ScopedMessageBoxSink can
    // therefore hand the returned value straight back to restore it.
    MessageBoxSink* previous = currentSink.exchange(sink ? sink : &defaultSink);
    return previous == &defaultSink ? nullptr : previous;
}

void StderrMessageBoxSink::show(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void RecordingMessageBoxSink::show(const std::string& text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
}

bool RecordingMessageBoxSink::ask(const std::string& text) {
    show(text);
    return answer;
}

std::vector<std::string> RecordingMessageBoxSink::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

void RecordingMessageBoxSink::clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
}

}  // namespace platform
