/*
 * Checks that CWidgetMessageTarget runs a worker's messages through a handler on the widget's
 * thread, and that CQtMessageBoxSink shows a box for a worker. Posting queues a message. Sending
 * blocks the worker until the handler has run, then returns its result; a send from the widget's
 * own thread calls the handler directly. Closing the target or deleting the widget releases
 * blocked senders, and later sends return 0. The box sink keeps its caller waiting until OK is
 * clicked.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "tests/support/ui_helpers.h"
#include "ui/widget_messages.h"

using namespace platform;

namespace {

TEST(WidgetMessages, SendFromAWorkerReturnsAfterTheHandlerRan) {
    QWidget widget;
    std::vector<unsigned> handled;
    // The handler records m plus wParam, so the sent WM_APP + 2 with 1 shows as WM_APP + 3.
    CWidgetMessageTarget target(&widget, [&](unsigned m, WPARAM w, LPARAM) {
        EXPECT_EQ(QThread::currentThread(), widget.thread());
        handled.push_back(m + unsigned(w));
        return LRESULT(7);
    });
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        target.post(WM_APP + 1, 0, 0);
        answer = target.send(WM_APP + 2, 1, 0);
        finished = true;
    });
    // The main thread must keep processing events here, since the worker's send returns only after
    // the handler has run on the widget's thread.
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(handled, (std::vector<unsigned>{WM_APP + 1, WM_APP + 3})) << "posted first, then sent";
    EXPECT_EQ(target.send(WM_APP, 0, 0), 7) << "a direct call from the window's thread";
}

TEST(WidgetMessages, AClosedWindowNeverBlocksASender) {
    QWidget widget;
    int calls = 0;
    CWidgetMessageTarget target(&widget, [&](unsigned, WPARAM, LPARAM) { return ++calls, LRESULT(1); });
    // A sender waiting while the window closes is released.
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        target.send(WM_APP, 0, 0);
        finished = true;
    });
    // Sleeping processes no events, so the send cannot be handled and the worker stays blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // no event loop runs: it waits
    EXPECT_FALSE(finished);
    target.close();
    worker.join();
    QApplication::processEvents();
    EXPECT_EQ(calls, 0) << "messages after the close are dropped";
    EXPECT_EQ(target.send(WM_APP, 0, 0), 0);
}

TEST(WidgetMessages, ADestroyedWidgetReleasesItsSenders) {
    auto* widget = new QWidget;
    CWidgetMessageTarget target(widget, [](unsigned, WPARAM, LPARAM) { return LRESULT(1); });
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        target.send(WM_APP, 0, 0);
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    delete widget;  // its queued events go with it
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(target.send(WM_APP, 0, 0), 0);
}

TEST(QtMessageBox, AWorkerWaitsForOk) {
    CQtMessageBoxSink sink;
    std::atomic<bool> returned{false};
    QString shownText, caption;
    // Fired on the GUI thread while waitUntil waits, it finds the worker's box and clicks OK only
    // after checking that the worker has not yet returned.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shownText = box->text();
        caption = box->windowTitle();
        EXPECT_FALSE(returned) << "still waiting while the box is up";
        box->button(QMessageBox::Ok)->click();
    });
    std::thread worker([&] {
        sink.show("Problem occur in the creation of file : /x.jpg");
        returned = true;
    });
    EXPECT_TRUE(waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(shownText, "Problem occur in the creation of file : /x.jpg");
    EXPECT_EQ(caption, "Quorvex");
}

}  // namespace
