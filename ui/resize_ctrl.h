// Makes a dialog designed at a fixed size resizable: registered controls follow the
// dialog's client size by fixed shares (CResizeLayout), a size grip sits in the
// bottom-right corner, and the dialog cannot be made smaller than a minimum size.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeGrip>
#include <QWidget>

#include "ui/resize_layout.h"

class CResizeCtrl : public QObject {
    Q_OBJECT
public:
    CResizeCtrl() = default;
    ~CResizeCtrl() override;

    bool create(QWidget* parent, bool enable, int maxPart = 100);
    bool add(QWidget* control, int left, int top, int width, int height);
    bool remove(QWidget* control);
    bool setEnabled(bool enable);
    void setGripVisible(bool visible);
    void setMinTrackToCurrent();

    bool enabled() const { return enabled_; }
    const CResizeLayout& shares() const { return layout_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
    void placeGrip();

    QPointer<QWidget> parent_;
    CResizeLayout layout_;
    bool created_ = false, enabled_ = false, gripVisible_ = false;
    QSizeGrip* grip_ = nullptr;
};
