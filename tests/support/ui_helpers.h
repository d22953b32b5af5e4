// Helpers for driving real widgets in tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <string>

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Saves a picture of the widget into build/screenshots/ for review.
inline void saveScreenshot(QWidget* widget, const std::string& name) {
    QDir().mkpath(QV_SCREENSHOT_DIR);
    widget->grab().save(QString(QV_SCREENSHOT_DIR) + "/" + QString::fromStdString(name) + ".png");
}
