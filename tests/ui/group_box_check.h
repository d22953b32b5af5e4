// The check of a dialog's group boxes as they are drawn.
#pragma once

#include <gtest/gtest.h>

#include "ui/group_box.h"
#include "ui/template_dialog.h"

// For each group box of the shown dialog: the frame's top line runs through the title, half
// a text line below the box's top, above every control placed inside the box, and the title
// hides the line behind it. Returns the number of boxes checked.
inline int checkGroupBoxes(CTemplateDialog& dlg) {
    int boxes = 0;
    for (CGroupBox* box : dlg.findChildren<CGroupBox*>()) {
        ++boxes;
        const std::string title = box->title().toStdString();
        const QImage image = box->grab().toImage();
        const int top = box->frameTop();
        EXPECT_EQ(top, box->fontMetrics().height() / 2) << title;
        const QColor line = image.pixelColor(box->width() - 10, top);
        const QColor above = image.pixelColor(box->width() - 10, top - 2);
        EXPECT_NE(line, above) << title << ": the frame line is at its place";
        const QRect inside = box->geometry();
        for (QWidget* c : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c == box || !c->isVisible() || !inside.contains(c->geometry())) continue;
            EXPECT_LT(box->y() + top, c->y()) << title << ": the frame runs over a control inside";
        }
        const QRect t = box->titleRect();
        EXPECT_TRUE(t.top() <= top && top <= t.bottom()) << title << ": the title sits on the line";
        EXPECT_EQ(image.pixelColor(t.right() - 1, top), box->palette().color(QPalette::Window))
            << title << ": the line is hidden behind the title";
    }
    return boxes;
}
