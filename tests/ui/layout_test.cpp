// The resizable main window: share arithmetic, the dialog following its size, the
// splitter and the preview toggle.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <map>
#include <set>

#include "platform/registry_hive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"
#include "ui/dragger_button.h"
#include "ui/resize_layout.h"
#include "ui/varno_dlg.h"
#include "ui/widget_messages.h"

namespace {

// ---- Share arithmetic --------------------------------------------------------------------------

struct Fake {
    // Stands in for the real widgets: the map holds each control's current rectangle, keyed by the
    // same integer handle given to add, and the layout reads and writes only this map.
    std::map<std::uintptr_t, LayoutRect> rects;
    // Hands the layout a getter over the map and writes back every rectangle it returns, so the
    // next call starts from these results; a handle missing from the map reads as a default
    // LayoutRect.
    void apply(CResizeLayout& layout, int cx, int cy) {
        for (const auto& [control, r] : layout.layout(cx, cy, [&](std::uintptr_t c) { return rects[c]; }))
            rects[control] = r;
    }
};

// Each refused row breaks one rule the test expects of add: a move and grow share on one axis
// summing past 100 (60+50), a negative share, or a share above 100. The accepted row has both axes
// summing to exactly 100, and remove reports false for a handle never added.
TEST(Shares, RefusedShares) {
    CResizeLayout layout;
    const int bad[][4] = {{60, 0, 50, 0}, {0, 60, 0, 50}, {-1, 0, 0, 0}, {0, 101, 0, 0}, {0, 0, 0, -1}};
    for (const auto& b : bad) EXPECT_FALSE(layout.add(1, b[0], b[1], b[2], b[3]));
    EXPECT_TRUE(layout.add(1, 50, 0, 50, 100));
    EXPECT_FALSE(layout.remove(2));
    EXPECT_TRUE(layout.remove(1));
    EXPECT_TRUE(layout.items.empty());
}

// The last client size is set by hand because the layout works from the change against it, here
// from 100 to 103, 106 and 109.
TEST(Shares, HalfSharesCarryTheRemainder) {
    CResizeLayout layout;
    Fake f;
    layout.lastClientWidth = 100;
    layout.lastClientHeight = 100;
    f.rects[1] = {0, 0, 10, 10};
    layout.add(1, 0, 0, 50, 0);
    std::vector<int> widths;
    for (int step = 1; step <= 3; ++step) {
        f.apply(layout, 100 + 3 * step, 100);
        widths.push_back(f.rects[1].width);
    }
    // With a 50 share the cumulative growths 3, 6 and 9 give 1.5, 3 and 4.5; dropping the half
    // each time but carrying it gives widths 11, 13 and 14, so the total never drifts from half
    // the growth.
    EXPECT_EQ(widths, (std::vector<int>{11, 13, 14})) << "grows by 1, 2 and 1";
}

// Covers three cases: a full move share keeps the right gap fixed through widening and narrowing,
// a grow share stops at zero width, and a control moved elsewhere is shifted from where it now
// stands.
TEST(Shares, RightEdgeDistanceShrinkBelowZeroAndMovedControls) {
    CResizeLayout layout;
    Fake f;
    layout.lastClientWidth = 300;
    layout.lastClientHeight = 200;
    f.rects[1] = {250, 10, 40, 20};  // follows the right edge
    f.rects[2] = {10, 10, 50, 20};   // grows with the width
    f.rects[3] = {10, 100, 50, 20};  // moves down by half
    layout.add(1, 100, 0, 0, 0);
    layout.add(2, 0, 0, 100, 0);
    layout.add(3, 0, 50, 0, 0);
    for (int w : {333, 287, 301, 250, 299, 300}) {
        f.apply(layout, w, 200);
        // The control starts at 250 + 40 = 290 in a 300 wide client, so the right gap must stay 10
        // at every width.
        EXPECT_EQ(w - (f.rects[1].left + f.rects[1].width), 10) << w;
    }
    f.apply(layout, 230, 200);  // 70 narrower: the 50-pixel width holds at 0
    EXPECT_EQ(f.rects[2].width, 0);
    f.apply(layout, 300, 200);
    // The 20 pixels lost below zero are paid back first when the client widens by 70, so the width
    // returns to 50 rather than 70.
    EXPECT_EQ(f.rects[2].width, 50) << "growing back gives the earlier width, not more";
    f.rects[3].top = 140;  // moved by other code (the splitter)
    f.apply(layout, 300, 210);
    // The layout reads the top of 140 through the getter and adds half of the 10 pixel height
    // change, giving 145.
    EXPECT_EQ(f.rects[3].top, 145);
}

// The client size passed in equals the last one, so the result must be empty even for a control
// with full shares.
TEST(Shares, NothingMovesWithoutAChange) {
    CResizeLayout layout;
    layout.lastClientWidth = 10;
    layout.lastClientHeight = 10;
    layout.add(1, 100, 100, 0, 0);
    EXPECT_TRUE(layout.layout(10, 10, [](std::uintptr_t) { return LayoutRect{}; }).empty());
}

// ---- The main window ----------------------------------------------------------------------------

class Panes : public testing::Test {
protected:
    // The hive path is set before the window is made and cleared in TearDown only after the window
    // is destroyed, so the window's whole life uses the file in the temporary folder.
    void SetUp() override {
        platform::setUserHivePath(tmp / "user.reg");
        w = std::make_unique<CvarnoDlg>();
        w->show();
        // The size after show is the baseline that grow measures from.
        start = w->size();
    }
    void TearDown() override {
        w.reset();
        platform::setUserHivePath("");
    }
    QRect at(int id) const { return w->control(id)->geometry(); }
    // Sizes are relative to the start size, not cumulative, so grow(0, 0) returns to the start;
    // processEvents lets the resize handling run before the test reads geometry.
    void grow(int dw, int dh) {
        w->resize(start.width() + dw, start.height() + dh);
        QApplication::processEvents();
    }
    TempDir tmp;
    std::unique_ptr<CvarnoDlg> w;
    QSize start;
};

// How each control of the main window moves (dx, dy) and grows (dw, dh) when the window
// grows by 200 x 100: what the window is meant to do, written out here rather than read from
// its layout, so that a wrong share there shows. List and preview split the height equally.
struct Move {
    // Each entry gives a control's id, its expected shift (dx, dy) and growth (dw, dh) in pixels.
    int id, dx, dy, dw, dh;
};
// With 100 extra pixels of height, the list and the preview each take 50; controls under the
// preview move down the full 100.
const Move kMovesFor200x100[] = {
    // The folder rows stretch; their buttons and the append field keep to the right edge.
    {MainCtl::DIRECTORY_GROUP, 0, 0, 200, 0},
    {MainCtl::INPUT_DIR, 0, 0, 200, 0},
    {MainCtl::OUTPUT_DIR, 0, 0, 200, 0},
    {MainCtl::CHOOSE_INPUT, 200, 0, 0, 0},
    {MainCtl::CHOOSE_OUTPUT, 200, 0, 0, 0},
    {MainCtl::APPEND_LABEL, 200, 0, 0, 0},
    {MainCtl::APPEND_TEXT, 200, 0, 0, 0},
    // The list takes half the height; the row below it and the preview follow.
    {MainCtl::IMAGE_LIST, 0, 0, 200, 50},
    {MainCtl::IMAGE_COUNT, 0, 50, 0, 0},
    {MainCtl::SCAN_MESSAGE, 200, 50, 0, 0},
    {MainCtl::PREVIEW_TOGGLE, 0, 50, 0, 0},
    {MainCtl::SPLITTER, 200, 50, 0, 0},
    {MainCtl::PREVIEW, 0, 50, 200, 50},
    // The resize parameters keep to the bottom edge; their frame and Start stretch.
    {MainCtl::RESIZE_GROUP, 0, 100, 200, 0},
    {MainCtl::DIMENSIONS_TEXT, 0, 100, 0, 0},
    {MainCtl::DIMENSIONS_BUTTON, 0, 100, 0, 0},
    {MainCtl::METHOD_TEXT, 0, 100, 0, 0},
    {MainCtl::METHOD_BUTTON, 0, 100, 0, 0},
    {MainCtl::QUALITY_LABEL, 0, 100, 0, 0},
    {MainCtl::QUALITY_EDIT, 0, 100, 0, 0},
    {MainCtl::QUALITY_SPIN, 0, 100, 0, 0},
    {MainCtl::KEEP_METADATA, 0, 100, 0, 0},
    {MainCtl::INFO, 0, 100, 0, 0},
    {MainCtl::START, 0, 100, 200, 0},
    {MainCtl::QUIT, 200, 100, 0, 0},
};

// The first pass checks geometry against the table; the second checks that the layout registers
// exactly the listed controls.
TEST_F(Panes, EveryRegisteredControlMovesByItsShares) {
    std::map<int, QRect> before;
    for (const Move& m : kMovesFor200x100) before[m.id] = at(m.id);
    grow(200, 100);
    for (const Move& m : kMovesFor200x100) {
        const QRect b = before[m.id];
        EXPECT_EQ(at(m.id), QRect(b.x() + m.dx, b.y() + m.dy, b.width() + m.dw, b.height() + m.dh)) << m.id;
    }
    // Nothing else follows the window's size, and nothing is registered twice.
    std::map<std::uintptr_t, int> listed;
    // Widget pointers are cast to the same integer form the layout stores as item.hwnd, so the two
    // sets can be compared.
    for (const Move& m : kMovesFor200x100) listed[reinterpret_cast<std::uintptr_t>(w->control(m.id))] = m.id;
    std::set<std::uintptr_t> registered;
    for (const CRPItemState& item : w->layout.shares().items) {
        // On failure the stored handle is cast back to a widget only to name its class in the
        // message.
        EXPECT_TRUE(listed.count(item.hwnd)) << reinterpret_cast<QWidget*>(item.hwnd)->metaObject()->className();
        EXPECT_TRUE(registered.insert(item.hwnd).second) << "registered twice: " << listed[item.hwnd];
    }
    // Each registered handle is already found in the list and unique, so equal sizes mean no
    // listed control is left out.
    EXPECT_EQ(registered.size(), listed.size()) << "a listed control is not registered";
}

TEST_F(Panes, ControlsFollowTheirShares) {
    std::map<int, QRect> before;
    for (int id :
         {MainCtl::INPUT_DIR, MainCtl::CHOOSE_INPUT, MainCtl::IMAGE_LIST, MainCtl::IMAGE_COUNT,
          MainCtl::SCAN_MESSAGE, MainCtl::PREVIEW, MainCtl::START, MainCtl::QUIT,
          MainCtl::RESIZE_GROUP, MainCtl::QUALITY_EDIT, MainCtl::KEEP_METADATA})
        before[id] = at(id);
    saveScreenshot(w.get(), "main-window-start-size");
    // 120 wider and 100 taller: width shares give 120, and the list, preview and the row between
    // them split the height at 50.
    grow(120, 100);
    saveScreenshot(w.get(), "main-window-grown");
    EXPECT_EQ(at(MainCtl::INPUT_DIR).width(), before[MainCtl::INPUT_DIR].width() + 120);
    EXPECT_EQ(at(MainCtl::CHOOSE_INPUT).x(), before[MainCtl::CHOOSE_INPUT].x() + 120);
    EXPECT_EQ(at(MainCtl::IMAGE_LIST).height(), before[MainCtl::IMAGE_LIST].height() + 50);
    EXPECT_EQ(at(MainCtl::IMAGE_COUNT).y(), before[MainCtl::IMAGE_COUNT].y() + 50);
    EXPECT_EQ(at(MainCtl::SCAN_MESSAGE).x(), before[MainCtl::SCAN_MESSAGE].x() + 120);
    EXPECT_EQ(at(MainCtl::PREVIEW).y(), before[MainCtl::PREVIEW].y() + 50);
    EXPECT_EQ(at(MainCtl::PREVIEW).height(), before[MainCtl::PREVIEW].height() + 50);
    EXPECT_EQ(at(MainCtl::START).width(), before[MainCtl::START].width() + 120);
    EXPECT_EQ(at(MainCtl::START).y(), before[MainCtl::START].y() + 100);
    EXPECT_EQ(at(MainCtl::QUIT).topLeft(), before[MainCtl::QUIT].topLeft() + QPoint(120, 100));
    EXPECT_EQ(at(MainCtl::KEEP_METADATA).topLeft(),
              before[MainCtl::KEEP_METADATA].topLeft() + QPoint(0, 100))
        << "the metadata box stays with the quality";
    EXPECT_EQ(at(MainCtl::RESIZE_GROUP).width(), before[MainCtl::RESIZE_GROUP].width() + 120);
    EXPECT_EQ(at(MainCtl::QUALITY_EDIT).topLeft(),
              before[MainCtl::QUALITY_EDIT].topLeft() + QPoint(0, 100));
    // Returning to the start size must restore every rectangle exactly, showing that no rounding
    // remainder is left over.
    grow(0, 0);
    for (const auto& [id, r] : before) EXPECT_EQ(at(id), r) << id;
    EXPECT_EQ(w->minimumSize(), start) << "no smaller than at start";
}

// The list height is expected to stop at 40 and the preview at 20, each plus half the window's
// growth over its initial height: a window 100 taller stops the list at 90.
TEST_F(Panes, SplitterDragsAreClampedAtBothMinimums) {
    const int gap = at(MainCtl::PREVIEW).y() - at(MainCtl::PREVIEW_TOGGLE).y();
    for (int growth : {0, 100}) {
        grow(0, growth);
        const int g = w->height() - w->initialWindowRect.height();
        const int total = at(MainCtl::IMAGE_LIST).height() + at(MainCtl::PREVIEW).height();
        // A positive distance moves the splitter up, taking height from the list and giving it to
        // the preview; the sum must not change.
        w->OnSplitterMoved(100000);  // far up: the list stops at its minimum
        EXPECT_EQ(at(MainCtl::IMAGE_LIST).height(), 40 + g / 2) << growth;
        EXPECT_EQ(at(MainCtl::IMAGE_LIST).height() + at(MainCtl::PREVIEW).height(), total);
        w->OnSplitterMoved(-100000);  // far down: the preview stops at its minimum
        EXPECT_EQ(at(MainCtl::PREVIEW).height(), 20 + g / 2) << growth;
        EXPECT_EQ(at(MainCtl::IMAGE_LIST).height() + at(MainCtl::PREVIEW).height(), total);
        // The toggle row sits between the two panes and must keep its distance to the preview
        // after each drag.
        EXPECT_EQ(at(MainCtl::PREVIEW).y() - at(MainCtl::PREVIEW_TOGGLE).y(), gap)
            << "the row between the panes moves along";
        const QRect before = at(MainCtl::PREVIEW);
        w->OnSplitterMoved(0);
        EXPECT_EQ(at(MainCtl::PREVIEW), before) << "a distance of 0 moves nothing";
    }
}

TEST_F(Panes, DraggingTheSplitterPostsTheDistance) {
    auto* splitter = w->controlAs<CDraggerButton>(MainCtl::SPLITTER);
    const int listBefore = at(MainCtl::IMAGE_LIST).height();
    // Sends mouse events straight to the splitter with positions in its own coordinates; the
    // buttons argument is the state held during the event, so a release passes none.
    auto mouse = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(5, y), splitter->mapToGlobal(QPointF(5, y)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(splitter, &e);
    };
    mouse(QEvent::MouseButtonPress, 3, Qt::LeftButton);
    // Pressing at row 3 and moving to -27 is a drag 30 pixels up, which the track rectangle must
    // show while the button is held.
    mouse(QEvent::MouseMove, -27, Qt::LeftButton);
    ASSERT_TRUE(splitter->tracker());
    EXPECT_TRUE(splitter->tracker()->isVisible());
    EXPECT_EQ(splitter->trackRect.top(), splitter->buttonRect.top() - 30);
    mouse(QEvent::MouseButtonRelease, -27, Qt::NoButton);
    EXPECT_FALSE(splitter->tracker()->isVisible());
    // The distance arrives as a posted message, so events must be processed before the list
    // shrinks by 30.
    QApplication::processEvents();  // the message is posted
    EXPECT_EQ(at(MainCtl::IMAGE_LIST).height(), listBefore - 30);

    // A drag that comes back to its start row posts nothing.
    mouse(QEvent::MouseButtonPress, 3, Qt::LeftButton);
    // The move to 40 is undone by releasing back at row 3, so the net distance is zero and the
    // list keeps its height.
    mouse(QEvent::MouseMove, 40, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 3, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(at(MainCtl::IMAGE_LIST).height(), listBefore - 30);
}

// Hiding the preview gives its height to the list and disables the splitter; showing it again must
// restore both panes.
TEST_F(Panes, HidingAndShowingThePreview) {
    const QRect list = at(MainCtl::IMAGE_LIST), pane = at(MainCtl::PREVIEW);
    w->controlAs<QPushButton>(MainCtl::PREVIEW_TOGGLE)->click();
    EXPECT_FALSE(w->control(MainCtl::PREVIEW)->isVisible());
    EXPECT_FALSE(w->control(MainCtl::SPLITTER)->isEnabled()) << "no splitter while hidden";
    EXPECT_EQ(at(MainCtl::IMAGE_LIST).height(), list.height() + pane.height());
    grow(0, 60);
    EXPECT_EQ(at(MainCtl::IMAGE_LIST).height(), list.height() + pane.height() + 60)
        << "the list takes all the growth";
    grow(0, 0);
    w->controlAs<QPushButton>(MainCtl::PREVIEW_TOGGLE)->click();
    EXPECT_TRUE(w->control(MainCtl::PREVIEW)->isVisible());
    EXPECT_TRUE(w->control(MainCtl::SPLITTER)->isEnabled());
    // Splitting the height again can round by one pixel, so the heights are compared within 1,
    // while the preview's bottom edge must match exactly.
    EXPECT_LE(std::abs(at(MainCtl::IMAGE_LIST).height() - list.height()), 1);
    EXPECT_LE(std::abs(at(MainCtl::PREVIEW).height() - pane.height()), 1);
    EXPECT_EQ(at(MainCtl::PREVIEW).bottom(), pane.bottom());
}

}  // namespace
