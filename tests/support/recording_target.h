// A MessageTarget that records what it receives, reading each sent buffer at once
// as the processing dialog does.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages.h"

struct RecordedMessage {
    unsigned message = 0;
    bool sent = false;  // false: posted
    std::string text;   // the buffer of a text message
    double progress = 0.0;
    platform::WPARAM wParam = 0;
};

class RecordingTarget : public platform::MessageTarget {
public:
    void post(unsigned message, platform::WPARAM wParam, platform::LPARAM) override {
        const RecordedMessage m{message, false, {}, 0.0, wParam};
        record(m);
        if (onPost) onPost(m);
    }
    platform::LRESULT send(unsigned message, platform::WPARAM wParam, platform::LPARAM) override {
        RecordedMessage m{message, true, {}, 0.0, wParam};
        if (message == platform::WM_PROCESS_PROGRESS)
            m.progress = *reinterpret_cast<const double*>(wParam);
        else if (message >= platform::WM_PROCESS_FILE && message <= platform::WM_PROCESS_SIZES)
            m.text = *reinterpret_cast<const std::string*>(wParam);
        record(m);
        if (onSend) onSend(m);
        return 0;
    }
    std::vector<RecordedMessage> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Called on the sender's thread after each send or post is recorded.
    std::function<void(const RecordedMessage&)> onSend;
    std::function<void(const RecordedMessage&)> onPost;

private:
    void record(const RecordedMessage& m) {
        std::lock_guard lock(mutex_);
        messages_.push_back(m);
    }
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
};
