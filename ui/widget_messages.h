// Window messages delivered to a widget as events on the user-interface thread.
//
// post() queues the message and returns at once. send() from another thread returns
// after the widget's handler has run; from the widget's own thread it is a direct call.
// Once the window is closed (close()), messages are dropped and a send returns 0 at
// once, also one that was waiting, so that a worker never blocks on a window that
// will not answer.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/message_box.h"
#include "platform/messages.h"

class CWidgetMessageTarget : public platform::MessageTarget {
public:
    using Handler = std::function<platform::LRESULT(unsigned, platform::WPARAM, platform::LPARAM)>;
    // handler runs on the widget's thread for each message.
    CWidgetMessageTarget(QWidget* widget, Handler handler);
    ~CWidgetMessageTarget() override;

    void post(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    platform::LRESULT send(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // The window is gone: drop what is queued, release waiting senders.
    void close();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Shows message boxes as modal QMessageBox windows (OK button, the application's name as
// caption). From a worker thread the box is shown on the user-interface thread and the
// worker waits for OK.
class CQtMessageBoxSink : public platform::MessageBoxSink {
public:
    void show(const std::string& text) override;
    // Yes and No buttons, No the default.
    bool ask(const std::string& text) override;
};
