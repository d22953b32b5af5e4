/*
 * Delivers platform window messages to a Qt widget as custom events handled by a dispatcher
 * object, and shows message boxes on the application thread. A target and every event it queues
 * share one State: the widget pointer, the handler, a mutex-guarded closed flag and a condition
 * variable that wakes blocked senders. post() queues an event and returns. send() calls the
 * handler directly on the widget's thread; otherwise it queues an event carrying a Reply and waits
 * until the dispatcher, the event's destructor or close() releases it.
 */
#include "ui/widget_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

// Held through a shared_ptr so that queued events keep it alive after the target is destroyed; the
// mutex guards closed and the fields of every Reply.
struct CWidgetMessageTarget::State {
    QPointer<QWidget> widget;
    Handler handler;
    std::mutex mutex;
    std::condition_variable answered;
    bool closed = false;
};

namespace {

// One message in the widget's event queue. A sent one carries the place for the answer.
class MessageEvent : public QEvent {
public:
    static QEvent::Type eventType() {
        // The function-local static registers the type once, so every MessageEvent has the same
        // type, which the dispatcher checks.
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    struct Reply {
        bool done = false;
        LRESULT result = 0;
    };
    MessageEvent(std::shared_ptr<CWidgetMessageTarget::State> state, unsigned message, WPARAM w, LPARAM l,
                 std::shared_ptr<Reply> reply)
        : QEvent(eventType()), state(std::move(state)), message(message), wParam(w), lParam(l), reply(std::move(reply)) {}
    ~MessageEvent() override {
        // Delivered or dropped with its receiver: a waiting sender must not wait forever.
        if (reply) {
            // The dispatcher resets reply after answering, so this runs only for an event
            // destroyed undelivered; result stays 0.
            std::lock_guard lock(state->mutex);
            reply->done = true;
            state->answered.notify_all();
        }
    }

    std::shared_ptr<CWidgetMessageTarget::State> state;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<Reply> reply;
};

// Receives the events for one target and runs its handler.
class Dispatcher : public QObject {
public:
    explicit Dispatcher(QObject* parent) : QObject(parent) {}
    bool event(QEvent* e) override {
        if (e->type() != MessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<MessageEvent*>(e);
        bool closed;
        {
            // Only the flag is read under the lock, so the handler runs unlocked and can itself
            // post or send without locking the non-recursive mutex twice.
            std::lock_guard lock(m->state->mutex);
            closed = m->state->closed;
        }
        LRESULT result = 0;
        // A closed target or a deleted widget skips the handler and answers 0.
        if (!closed && m->state->widget) result = m->state->handler(m->message, m->wParam, m->lParam);
        if (m->reply) {
            std::lock_guard lock(m->state->mutex);
            m->reply->result = result;
            m->reply->done = true;
            m->state->answered.notify_all();
            // Resetting keeps the destructor from signalling a second time.
            m->reply.reset();
        }
        return true;
    }
};

}  // namespace

CWidgetMessageTarget::CWidgetMessageTarget(QWidget* widget, Handler handler) : state_(std::make_shared<State>()) {
    state_->widget = widget;
    state_->handler = std::move(handler);
    // The dispatcher lives and dies with the widget, on its thread.
    widget->setProperty("qvDispatcher", QVariant::fromValue(static_cast<QObject*>(new Dispatcher(widget))));
}

CWidgetMessageTarget::~CWidgetMessageTarget() { close(); }

static QObject* dispatcherOf(QWidget* widget) {
    return widget ? widget->property("qvDispatcher").value<QObject*>() : nullptr;
}

void CWidgetMessageTarget::post(unsigned message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed) return;
    }
    // If the widget is gone or has no dispatcher, the message is dropped.
    if (QObject* d = dispatcherOf(state_->widget.data()))
        QCoreApplication::postEvent(d, new MessageEvent(state_, message, wParam, lParam, nullptr));
}

LRESULT CWidgetMessageTarget::send(unsigned message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = state_->widget.data();
    if (!widget) return 0;
    // On the widget's own thread, queuing and then waiting would block the only thread that could
    // deliver the event.
    if (QThread::currentThread() == widget->thread()) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->closed) return 0;
        }
        return state_->handler(message, wParam, lParam);
    }
    auto reply = std::make_shared<MessageEvent::Reply>();
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed) return 0;
    }
    QObject* d = dispatcherOf(widget);
    if (!d) return 0;
    QCoreApplication::postEvent(d, new MessageEvent(state_, message, wParam, lParam, reply));
    std::unique_lock lock(state_->mutex);
    // close() also ends the wait, and then 0 is returned even if the event is still queued.
    state_->answered.wait(lock, [&] { return reply->done || state_->closed; });
    return reply->done ? reply->result : 0;
}

void CWidgetMessageTarget::close() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->answered.notify_all();
}

void CQtMessageBoxSink::show(const std::string& text) {
    auto showBox = [text] {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), QString::fromLocal8Bit(text),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);  // an address or a path can be copied
        box.exec();
    };
    // A blocking queued call made from the application thread would wait on itself, so that case
    // runs the lambda directly.
    if (QThread::currentThread() == qApp->thread())
        showBox();
    else
        QMetaObject::invokeMethod(qApp, showBox, Qt::BlockingQueuedConnection);
}

bool CQtMessageBoxSink::ask(const std::string& text) {
    bool yes = false;
    // Capturing yes by reference holds because the blocking connection returns only after the
    // lambda has run.
    auto askBox = [text, &yes] {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), QString::fromLocal8Bit(text),
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    };
    if (QThread::currentThread() == qApp->thread())
        askBox();
    else
        QMetaObject::invokeMethod(qApp, askBox, Qt::BlockingQueuedConnection);
    return yes;
}
