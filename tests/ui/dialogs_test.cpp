// The secondary dialogs, driven through their real controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QWindow>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "core/processing_thread.h"
#include "platform/message_box.h"
#include "resample/methods.h"
#include "tests/support/images.h"
#include "tests/support/processing_owner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"
#include "tests/ui/group_box_check.h"
#include "ui/group_box.h"
#include "ui/hyperlink.h"
#include "ui/image_preview.h"
#include "ui/info_dlg.h"
#include "ui/latest_work.h"
#include "ui/methods_dlg.h"
#include "ui/process_dlg.h"
#include "ui/size_options_dlg.h"
#include "ui/text_fit.h"

namespace {

// Fixture for the size dialog: message boxes go to a recording sink while it lives, so refusals
// can be read back as texts instead of blocking the test.
class Dimensions : public testing::Test {
protected:
    void open(const CResizeObj& r = CResizeObj()) {
        dlg.setData(r);
        dlg.show();
    }
    // Clicks a button of the radio group headed by ISO_RATIO; the id is the geometry type, 0 to 5
    // in these tests.
    void choose(int type) { dlg.radioGroup(DimensionsCtl::ISO_RATIO)->button(type)->click(); }
    void type(int id, const QString& text) { dlg.controlAs<QLineEdit>(id)->setText(text); }
    void ok() { dlg.controlAs<QPushButton>(IDOK)->click(); }

    // Declared before the dialog, so the sink is in place before the dialog is built and stays
    // until after it is destroyed.
    platform::RecordingMessageBoxSink boxes;
    platform::ScopedMessageBoxSink scope{boxes};
    CSizeOptionsDlg dlg;
};

// With a default geometry the ratio choice is checked at 100 % and only its field is enabled; both
// standard size lists start at index 3.
TEST_F(Dimensions, OpensOnAnUndefinedGeometry) {
    open();
    saveScreenshot(&dlg, "dimensions");
    EXPECT_TRUE(dlg.controlAs<QRadioButton>(DimensionsCtl::ISO_RATIO)->isChecked());
    EXPECT_EQ(dlg.controlAs<QLineEdit>(DimensionsCtl::ISO_RATIO_PERCENT)->text(), "100");
    for (int id :
         {DimensionsCtl::ISO_WIDTH, DimensionsCtl::ISO_HEIGHT, DimensionsCtl::ISO_STD_LIST,
          DimensionsCtl::ANI_RATIO_W_PERCENT, DimensionsCtl::ANI_RATIO_H_PERCENT,
          DimensionsCtl::ANI_WIDTH, DimensionsCtl::ANI_HEIGHT, DimensionsCtl::ANI_STD_LIST})
        EXPECT_FALSE(dlg.control(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg.control(DimensionsCtl::ISO_RATIO_PERCENT)->isEnabled());
    for (int id : {DimensionsCtl::ISO_STD_LIST, DimensionsCtl::ANI_STD_LIST}) {
        auto* combo = dlg.controlAs<QComboBox>(id);
        EXPECT_EQ(combo->currentIndex(), 3);
        EXPECT_EQ(combo->currentText(), "  1024 x 768");
        EXPECT_EQ(combo->itemText(0), "   320 x 240");
        EXPECT_EQ(combo->itemText(5), "  1600 x 1200");
    }
    // Type 5 is the custom size: it disables the ratio field and enables the custom width and
    // height.
    choose(5);
    EXPECT_FALSE(dlg.control(DimensionsCtl::ISO_RATIO_PERCENT)->isEnabled());
    EXPECT_TRUE(dlg.control(DimensionsCtl::ANI_WIDTH)->isEnabled());
    EXPECT_TRUE(dlg.control(DimensionsCtl::ANI_HEIGHT)->isEnabled());
}

// A fresh dialog per case, so no case leaves state for the next; each bound itself is accepted and
// a value just past it is refused with one message.
TEST_F(Dimensions, BoundsAreInclusive) {
    struct Case {
        int type, field;
        const char* text;
        const char* refusal;  // null: accepted
    };
    const Case cases[] = {
        {0, DimensionsCtl::ISO_RATIO_PERCENT, "0.1", nullptr},
        {0, DimensionsCtl::ISO_RATIO_PERCENT, "1000", nullptr},
        {0, DimensionsCtl::ISO_RATIO_PERCENT, "0.09",
         "For ratio, floating value between 0.1 et 1000 % required"},
        {0, DimensionsCtl::ISO_RATIO_PERCENT, "1000.5",
         "For ratio, floating value between 0.1 et 1000 % required"},
        {1, DimensionsCtl::ISO_WIDTH, "10000", nullptr},
        {1, DimensionsCtl::ISO_WIDTH, "0",
         "For fixed width, integer value between 1 et 10000 required"},
        {1, DimensionsCtl::ISO_WIDTH, "10001",
         "For fixed width, integer value between 1 et 10000 required"},
        {2, DimensionsCtl::ISO_HEIGHT, "0",
         "For fixed heigh, integer value between 1 et 10000 required"},
        {5, DimensionsCtl::ANI_HEIGHT, "0",
         "For custom size height must be integer value between 1 et 10000 required"},
    };
    for (const Case& c : cases) {
        CSizeOptionsDlg d;
        d.show();
        d.radioGroup(DimensionsCtl::ISO_RATIO)->button(c.type)->click();
        // The custom width and height get valid text so that only the field under test can refuse,
        // since every field is parsed on OK.
        for (int id : {DimensionsCtl::ANI_WIDTH, DimensionsCtl::ANI_HEIGHT})
            d.controlAs<QLineEdit>(id)->setText("10");
        d.controlAs<QLineEdit>(c.field)->setText(c.text);
        // Cleared per case, since the sink belongs to the fixture and collects across dialogs.
        boxes.clear();
        d.controlAs<QPushButton>(IDOK)->click();
        if (c.refusal) {
            EXPECT_TRUE(d.isVisible()) << c.text;
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.refusal}) << c.text;
        } else {
            EXPECT_FALSE(d.isVisible()) << c.text;
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_TRUE(boxes.texts().empty()) << c.text;
        }
    }
}

// Both ratio fields are out of range, yet only one refusal is shown and the dialog stays open.
TEST_F(Dimensions, TwoBadRatiosGiveOneMessage) {
    open();
    choose(4);
    type(DimensionsCtl::ANI_RATIO_W_PERCENT, "0");
    type(DimensionsCtl::ANI_RATIO_H_PERCENT, "5000");
    ok();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"For ratio, floating value between 0.1 et 1000 % required"});
    EXPECT_TRUE(dlg.isVisible());
}

// Parsing covers every field, enabled or not: text that is no number blocks OK even in the
// disabled custom width.
TEST_F(Dimensions, UnparsableTextEvenInADisabledFieldBlocksOk) {
    open();
    type(DimensionsCtl::ANI_WIDTH, "abc");  // custom width, disabled while the ratio is chosen
    ok();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Please enter an integer."});
    EXPECT_TRUE(dlg.isVisible());
    boxes.clear();
    type(DimensionsCtl::ANI_WIDTH, "12");
    // A comma as decimal separator is refused as not a number.
    type(DimensionsCtl::ANI_RATIO_W_PERCENT, "1,5");
    ok();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Please enter a number."});
}

// The chosen type decides the result, but every other field is kept too: 37.5 % is stored as
// 0.375, and the 800 x 600 entry of the second list gives index 2.
TEST_F(Dimensions, OkGivesTheChosenTypeAndKeepsEveryField) {
    open();
    type(DimensionsCtl::ISO_RATIO_PERCENT, "37.5");
    choose(1);
    type(DimensionsCtl::ISO_WIDTH, "800");
    // The text must match the list entry including its leading spaces.
    dlg.controlAs<QComboBox>(DimensionsCtl::ANI_STD_LIST)->setCurrentText("   800 x 600");
    ok();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const CResizeObj r = dlg.getData();
    EXPECT_EQ(r.type, CResizeObj::ISO_FIXED_W);
    EXPECT_EQ(r.isoFixedW, 800);
    EXPECT_DOUBLE_EQ(r.isoRatio, 0.375);
    EXPECT_EQ(r.aniStd, 2);
}

TEST_F(Dimensions, ReopensWithTheStoredGeometry) {
    CResizeObj r;
    r.setAniRatio(0.5, 1.25);
    open(r);
    EXPECT_TRUE(dlg.radioGroup(DimensionsCtl::ISO_RATIO)->button(4)->isChecked());
    EXPECT_EQ(dlg.controlAs<QLineEdit>(DimensionsCtl::ANI_RATIO_W_PERCENT)->text(), "50");
    EXPECT_EQ(dlg.controlAs<QLineEdit>(DimensionsCtl::ANI_RATIO_H_PERCENT)->text(), "125");
}

// Type 9 is outside the known types: showing the dialog puts up one message, leaves no button
// checked and disables every field.
TEST_F(Dimensions, InvalidStoredTypeOpensWithNothingChosen) {
    CResizeObj r;
    r.setType(9);
    // The stored type is set on the dialog itself before it is shown.
    dlg.selectedType = 9;
    dlg.show();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Error mon quiqui"});
    EXPECT_EQ(dlg.radioGroup(DimensionsCtl::ISO_RATIO)->checkedId(), -1);
    for (int id :
         {DimensionsCtl::ISO_RATIO_PERCENT, DimensionsCtl::ISO_WIDTH, DimensionsCtl::ISO_HEIGHT,
          DimensionsCtl::ISO_STD_LIST, DimensionsCtl::ANI_RATIO_W_PERCENT,
          DimensionsCtl::ANI_RATIO_H_PERCENT, DimensionsCtl::ANI_WIDTH, DimensionsCtl::ANI_HEIGHT,
          DimensionsCtl::ANI_STD_LIST})
        EXPECT_FALSE(dlg.control(id)->isEnabled());
    // With nothing chosen OK still accepts, and getData then gives ANI_STD along with a second
    // message.
    ok();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Cleared so that only the message from getData is checked.
    boxes.clear();
    EXPECT_EQ(dlg.getData().type, CResizeObj::ANI_STD);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Should not be here in CSizeOptionsDlg::getData()"});
}

// ---- Processing dialog -------------------------------------------------------------------

using Owner = TestProcessingOwner;

// A real processing thread runs three 64x48 JPEGs at 50 % while the dialog is shown, and the
// dialog closes itself once the run ends.
TEST(ProcessDialog, FollowsARealRunAndClosesItself) {
    TempDir tmp;
    Owner owner;
    for (int i = 0; i < 3; ++i) {
        writeJpeg(tmp / ("in/" + std::to_string(i) + ".jpg"), 64, 48);
        CImageFile f;
        f.setPaths(tmp / "in", std::to_string(i) + ".jpg", tmp / "in");
        owner.images.push_back(f);
    }
    owner.settings.outputDirectory = tmp / "out";
    owner.settings.jpegQuality = 80;
    // Half size: 64x48 becomes 32x24, which the sizes line must show.
    owner.settings.resize.setIsoRatio(0.5);

    CProcessDlg dlg;
    dlg.setMethodText("Method : Bicubic");
    dlg.show();
    EXPECT_EQ(dlg.progressPosition(), 0);
    std::vector<int> positions;
    // Records each value the bar takes: three images step it to 333, 667 and 1000 on a scale of
    // 1000.
    QObject::connect(dlg.controlAs<QProgressBar>(ProcessingCtl::PROGRESS),
                     &QProgressBar::valueChanged, [&](int v) { positions.push_back(v); });
    EXPECT_EQ(dlg.controlAs<QLabel>(ProcessingCtl::METHOD_LINE)->text(), "Method : Bicubic");
    EXPECT_EQ(dlg.controlAs<QLabel>(ProcessingCtl::FILE_LINE)->text(), "Processing ...\n");
    saveScreenshot(&dlg, "processing");
    // The run's messages go to the dialog's target, which must be set before the thread starts.
    owner.window = dlg.messageTarget();
    CProcessingThread thread;
    thread.start(&owner);
    // The event loop has to run for the dialog to receive messages and close; waitUntil runs it
    // for up to 5 seconds.
    EXPECT_TRUE(waitUntil([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(thread.stopAndWait(), 0);
    EXPECT_EQ(positions, (std::vector<int>{333, 667, 1000}));
    EXPECT_EQ(dlg.controlAs<QLabel>(ProcessingCtl::SIZES_LINE)->text(),
              "Original image dimensions are 64 x 48 - New dimensions are : 32 x 24");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Neither Escape nor the close box closes the dialog; only Stop does.
TEST(ProcessDialog, EscapeAndCloseBoxLeaveItOpenStopClosesIt) {
    CProcessDlg dlg;
    dlg.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    // A fraction above 1 is held at the top of the scale: 1.7 gives position 1000.
    const double over = 1.7;
    dlg.handleMessage(platform::WM_PROCESS_PROGRESS, platform::WPARAM(&over), 0);
    EXPECT_EQ(dlg.progressPosition(), 1000);
    dlg.controlAs<QPushButton>(ProcessingCtl::STOP)->click();
    EXPECT_FALSE(dlg.isVisible());
    // The closed window answers no more: a late send returns at once.
    const std::string line = "late";
    // Sent from another thread, as a run does; after closing, the send returns without touching
    // the label, so the join ends.
    std::thread([&] { dlg.messageTarget()->send(platform::WM_PROCESS_FILE, platform::WPARAM(&line), 0); }).join();
    EXPECT_NE(dlg.controlAs<QLabel>(ProcessingCtl::FILE_LINE)->text(), "late");
}

// A path far wider than the label is wrapped into two rows that each fit: the first keeps the
// start, the second ends with the file name and has an ellipsis in the middle.
TEST(ProcessDialog, DeepPathsWrapIntoTwoLinesAndKeepTheFileName) {
    CProcessDlg dlg;
    dlg.show();
    const std::string deep = "Processing file /home/anna/Pictures/Holiday in the Mountains with the Whole Family 2024/"
                             "Day 03 - Hiking to the Lake above the Village/Camera Two/Sorted by the Evening Light over the "
                             "Mountain Pass and the Old Bridge/Keepers for the Album of the Whole Family/IMG_20240703_0042.jpg";
    const std::string shortLine = "Original image dimensions are 64 x 48 - New dimensions are : 32 x 24";
    dlg.handleMessage(platform::WM_PROCESS_FILE, platform::WPARAM(&deep), 0);
    dlg.handleMessage(platform::WM_PROCESS_SIZES, platform::WPARAM(&shortLine), 0);
    saveScreenshot(&dlg, "processing-deep-path");
    auto* line = dlg.controlAs<QLabel>(ProcessingCtl::FILE_LINE);
    const QStringList rows = line->text().split(u'\n');
    ASSERT_EQ(rows.size(), 2) << line->text().toStdString();
    const QFontMetrics metrics(line->font());
    for (const QString& row : rows) EXPECT_LE(metrics.horizontalAdvance(row), line->contentsRect().width());
    EXPECT_TRUE(rows[0].startsWith("Processing file /home/anna/"));
    EXPECT_TRUE(rows[1].endsWith("/IMG_20240703_0042.jpg")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(QChar(0x2026))) << "the middle is elided";
    // The label grows to hold both rows; one pixel short of two line heights is allowed.
    EXPECT_GE(line->height(), 2 * metrics.height() - 1) << "the place has room for both lines, within a pixel";
    // lineText gives the whole unfitted text, which also becomes the tooltip; a line that fits
    // whole gets no tooltip.
    EXPECT_EQ(dlg.lineText(ProcessingCtl::FILE_LINE), QString::fromStdString(deep));
    EXPECT_EQ(line->toolTip(), QString::fromStdString(deep));
    EXPECT_EQ(dlg.controlAs<QLabel>(ProcessingCtl::SIZES_LINE)->text(),
              QString::fromStdString(shortLine))
        << "a line that fits stays whole";
    EXPECT_EQ(dlg.controlAs<QLabel>(ProcessingCtl::SIZES_LINE)->toolTip(), "");
}

// Line widths are taken from a sample text in the same font, so each case's break point is known
// whatever the font is.
TEST(ProcessDialog, FitIntoLines) {
    const QFontMetrics m{QFont()};
    struct Case {
        QString text;
        QString widthOf;       // the lines are as wide as this text
        QStringList expected;  // "*" at the start of a row: the row is elided and ends so
    };
    // A break goes after the last separator that fits; when the rest still does not fit, the
    // second row is elided in the middle so it ends with the file name.
    const Case cases[] = {
        {"short", "short", {"short"}},
        {"/aaaa/bbbb/cc.jpg", "/aaaa/bbbb/", {"/aaaa/bbbb/", "cc.jpg"}},
        {"/aaaa/bbbb/cccc/dddd/eeee/f.jpg", "/aaaa/bbbb/", {"/aaaa/bbbb/", "*f.jpg"}},
        {"/aaaaaaaa/bb cc/d.jpg", "/aaaaaaaa/bb cc", {"/aaaaaaaa/", "bb cc/d.jpg"}},  // a folder before a space
        {"/aa/bbbbbbbbbb cc/d.jpg", "/aa/bbbbbbbbbb cc", {"/aa/bbbbbbbbbb ", "cc/d.jpg"}},  // not half a line empty
        {"abcdefghijklmnop", "abcdefghij", {"abcdefghij", "klmnop"}},  // no separator: a hard break
    };
    for (const Case& c : cases) {
        const int w = m.horizontalAdvance(c.widthOf);
        // Rows are split on newlines; a single row means the text fitted whole.
        const QStringList rows = fitIntoLines(c.text, m, w, 2).split(u'\n');
        ASSERT_EQ(rows.size(), c.expected.size()) << c.text.toStdString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_LE(m.horizontalAdvance(rows[i]), w) << c.text.toStdString();
            // A row marked with * must contain U+2026 and end with the rest of the expected text.
            if (c.expected[i].startsWith('*'))
                EXPECT_TRUE(rows[i].contains(QChar(0x2026)) && rows[i].endsWith(c.expected[i].mid(1))) << rows[i].toStdString();
            else
                EXPECT_EQ(rows[i], c.expected[i]);
        }
    }
}

// progressCountText gives current of count and, when the time left is known (not -1), minutes and
// seconds, with hours past an hour: 59600 ms shows as 1:00 and 3723000 ms as 1:02:03.
TEST(ProcessDialog, BarShowsCountAndTimeLeft) {
    struct Case {
        int current, count;
        qint64 msLeft;
        const char* text;
    };
    const Case cases[] = {
        {1, 30, -1, "1 of 30"},
        {12, 30, 42000, "12 of 30 \u00b7 0:42 left"},
        {2, 3, 59600, "2 of 3 \u00b7 1:00 left"},
        {5, 900, 3723000, "5 of 900 \u00b7 1:02:03 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(progressCountText(c.current, c.count, c.msLeft), QString::fromUtf8(c.text));

    // Driven by the run's messages: the pace of the images done gives the time left.
    CProcessDlg dlg;
    // A fake millisecond clock makes the pace exact: it moves 10 s after each message.
    qint64 now = 0;
    dlg.clock = [&] { return now; };
    dlg.setImageCount(4);
    dlg.show();
    std::vector<QString> texts;
    // The first message has no pace yet, so no time shows; after that the expected texts are 10 s
    // per image times the images from the shown one to the last, so 2 of 4 gives 3 images, 0:30,
    // and 4 of 4 one image, 0:10.
    for (int k = 1; k <= 4; ++k) {
        const double fraction = double(k) / 4;
        dlg.handleMessage(platform::WM_PROCESS_PROGRESS, platform::WPARAM(&fraction), 0);
        texts.push_back(dlg.progressText());
        now += 10000;
    }
    EXPECT_EQ(texts, (std::vector<QString>{"1 of 4", QString::fromUtf8("2 of 4 \u00b7 0:30 left"),
                                           QString::fromUtf8("3 of 4 \u00b7 0:20 left"),
                                           QString::fromUtf8("4 of 4 \u00b7 0:10 left")}));
    EXPECT_EQ(dlg.progressPosition(), 1000) << "the bar's position is the run's own";
    saveScreenshot(&dlg, "processing-progress");

    // Without a count the dialog reads it from the first value.
    CProcessDlg guessing;
    guessing.show();
    // 1/3 reads as image 1 of 3, and the position is that fraction of the 1000 scale, 333.
    const double third = 1.0 / 3;
    guessing.handleMessage(platform::WM_PROCESS_PROGRESS, platform::WPARAM(&third), 0);
    EXPECT_EQ(guessing.progressText(), "1 of 3");
    EXPECT_EQ(guessing.progressPosition(), 333);
}

// ---- Group boxes -------------------------------------------------------------------------------

TEST(GroupBoxes, TitleSitsOnTheFrameLineAboveTheControlsInside) {
    // Every group box of every dialog: its frame's top line runs through the title, half a
    // text line below the box's top, and above every control placed inside it.
    std::vector<std::unique_ptr<CTemplateDialog>> dialogs;
    // One of each dialog; checkGroupBoxes returns how many boxes it checked in a dialog, and the
    // total over the three must be 4.
    dialogs.push_back(std::make_unique<CSizeOptionsDlg>());
    dialogs.push_back(std::make_unique<CMethodsDlg>());
    dialogs.push_back(std::make_unique<CProcessDlg>());
    int boxes = 0;
    for (auto& dlg : dialogs) {
        dlg->show();
        boxes += checkGroupBoxes(*dlg);
        saveScreenshot(dlg.get(), "group-boxes-" + std::to_string(boxes));
    }
    EXPECT_EQ(boxes, 4);
}

// ---- Methods dialog ------------------------------------------------------------------------

class Methods : public testing::Test {
protected:
    // Two JPEGs of different shapes, 60x40 and 30x90, so the loaded width tells which is shown;
    // the 50 % ratio makes previews of 30x20 and 15x45.
    void SetUp() override {
        writeJpeg(tmp / "a.jpg", 60, 40, 1);
        writeJpeg(tmp / "b.jpg", 30, 90, 2);
        for (const char* name : {"a.jpg", "b.jpg"}) {
            CImageFile f;
            f.setPaths(tmp.path(), name, tmp.path());
            dlg.images.push_back(f);
        }
        dlg.resize.setIsoRatio(0.5);
    }
    // Clicks only when the state differs, so its handlers run only for a real change.
    void check(bool on) {
        auto* box = dlg.controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW);
        if (box->isChecked() != on) box->click();
    }
    // Waits up to 20 s for loading or resampling off the window to finish.
    bool idle() { return waitUntil([&] { return !dlg.computing(); }, 20000); }
    TempDir tmp;
    platform::RecordingMessageBoxSink boxes;
    // Declared before the dialog, so the sink is installed before the dialog is built and outlives
    // it.
    platform::ScopedMessageBoxSink scope{boxes};
    CMethodsDlg dlg;
};

// setMethod(9) is out of range and leaves method 4 chosen; start index 1 shows b.jpg, 30 wide, at
// actual size with the resize preview off.
TEST_F(Methods, StartsOnTheSelectedImageUnresampled) {
    dlg.setMethod(4);
    dlg.setMethod(9);  // ignored
    dlg.setStartIndex(1);
    dlg.show();
    ASSERT_TRUE(idle());
    saveScreenshot(&dlg, "methods");
    EXPECT_TRUE(dlg.radioGroup(MethodsCtl::NEAREST)->button(4)->isChecked());
    EXPECT_EQ(dlg.controlAs<QComboBox>(MethodsCtl::IMAGE_LIST)->currentIndex(), 1);
    EXPECT_EQ(dlg.controlAs<QComboBox>(MethodsCtl::IMAGE_LIST)->itemText(0), "/a.jpg");
    EXPECT_EQ(dlg.preview()->shownImage(), dlg.loadedImage.get());
    EXPECT_EQ(dlg.loadedImage->getWidth(), 30u);
    EXPECT_FALSE(dlg.controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->isChecked());
    EXPECT_EQ(dlg.preview()->displayMode(), CImagePreview::ACTUAL_SIZE);
}

TEST_F(Methods, StartIndexOutOfRangeShowsTheFirstImage) {
    // An index below 0 or at or past the two images falls back to the first image, 60 wide.
    for (int start : {-1, 2, 100}) {
        CMethodsDlg d;
        d.images = dlg.images;
        d.setStartIndex(start);
        d.show();
        ASSERT_TRUE(waitUntil([&] { return !d.computing(); }));
        EXPECT_EQ(d.controlAs<QComboBox>(MethodsCtl::IMAGE_LIST)->currentIndex(), 0) << start;
        EXPECT_EQ(d.loadedImage->getWidth(), 60u) << start;
    }
}

TEST_F(Methods, ResizePreviewResamplesWithTheClickedMethod) {
    dlg.show();
    ASSERT_TRUE(idle());
    // Choosing a method while the preview is off starts no work and leaves the loaded image shown.
    dlg.radioGroup(MethodsCtl::NEAREST)
        ->button(5)
        ->click();  // not checked yet: nothing on screen changes
    EXPECT_FALSE(dlg.computing());
    EXPECT_EQ(dlg.preview()->shownImage(), dlg.loadedImage.get());
    check(true);
    ASSERT_TRUE(idle());
    // Once on, the preview shows the resampled copy, 50 % of 60x40, which must match
    // resampleWithMethod byte for byte.
    EXPECT_EQ(dlg.preview()->shownImage(), &dlg.resampledImage);
    EXPECT_EQ(dlg.resampledImage.getWidth(), 30u);
    EXPECT_EQ(dlg.resampledImage.getHeight(), 20u);
    Bitmap expected(resampleWithMethod(*dlg.loadedImage, 30, 20, 5));
    EXPECT_TRUE(samePixels(expected.get(), dlg.resampledImage));
    dlg.radioGroup(MethodsCtl::NEAREST)->button(0)->click();
    ASSERT_TRUE(idle());
    Bitmap nearest(resampleWithMethod(*dlg.loadedImage, 30, 20, 0));
    EXPECT_TRUE(samePixels(nearest.get(), dlg.resampledImage));
    // setCurrentIndex alone does not emit activated, so it is emitted by hand as a user's pick
    // would; the new image is then resampled to 15 wide.
    dlg.controlAs<QComboBox>(MethodsCtl::IMAGE_LIST)->setCurrentIndex(1);
    emit dlg.controlAs<QComboBox>(MethodsCtl::IMAGE_LIST)->activated(1);
    ASSERT_TRUE(idle());
    EXPECT_EQ(dlg.resampledImage.getWidth(), 15u) << "the new image is resampled at once";
    EXPECT_EQ(dlg.controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)->text(), "");
    EXPECT_EQ(dlg.preview()->note(), "");
    // Turning the preview off shows the loaded image again with no wait, and OK reports the last
    // method clicked.
    check(false);
    EXPECT_EQ(dlg.preview()->shownImage(), dlg.loadedImage.get());
    dlg.controlAs<QPushButton>(IDOK)->click();
    EXPECT_EQ(dlg.getMethod(), 0);
}

TEST_F(Methods, ResamplingRunsOffTheWindowAndOnlyTheLastClickCounts) {
    // A 300 % preview of a large image takes long enough to click twice while it runs.
    writeJpeg(tmp / "big.jpg", 1600, 1200, 3);
    CImageFile f;
    f.setPaths(tmp.path(), "big.jpg", tmp.path());
    dlg.images = {f};
    // 300 % of 1600x1200 is 4800x3600, which the status line announces while the work runs.
    dlg.resize.setIsoRatio(3.0);
    dlg.show();
    ASSERT_TRUE(idle());
    check(true);
    // Checked straight after the click with no wait, so the work must be running off the window's
    // thread.
    EXPECT_TRUE(dlg.computing()) << "the click returns before the image is resampled";
    EXPECT_EQ(dlg.controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)->text(),
              "Compute new filtered image with dimensions 4800 x 3600 ...");
    EXPECT_EQ(dlg.cursor().shape(), Qt::BusyCursor);
    // A second request while the first runs replaces it: the final image must be the method 1
    // result, not that of the first request.
    dlg.radioGroup(MethodsCtl::NEAREST)->button(1)->click();  // supersedes the first request
    ASSERT_TRUE(idle());
    EXPECT_EQ(dlg.controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)->text(), "");
    EXPECT_NE(dlg.cursor().shape(), Qt::BusyCursor);
    ASSERT_EQ(dlg.resampledImage.getWidth(), 4800u);
    Bitmap bilinear(resampleWithMethod(*dlg.loadedImage, 4800, 3600, 1));
    EXPECT_TRUE(samePixels(bilinear.get(), dlg.resampledImage)) << "the result of the last method clicked";

    // Unchecking while it runs drops the result: the preview keeps the loaded image.
    dlg.radioGroup(MethodsCtl::NEAREST)->button(4)->click();
    EXPECT_TRUE(dlg.computing());
    // Unchecking clears computing at once; the worker may still run, so the test waits for every
    // worker to end and lets queued events through, giving a late result its chance to arrive had
    // it been taken.
    check(false);
    EXPECT_FALSE(dlg.computing());
    ASSERT_TRUE(waitUntil([] { return CLatestWork::runningWorkers() == 0; }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(dlg.preview()->shownImage(), dlg.loadedImage.get());
    EXPECT_TRUE(samePixels(bilinear.get(), dlg.resampledImage)) << "the dropped result was not taken";
}

// Records the texts a label shows when it is painted.
class PaintedTexts : public QObject {
public:
    std::vector<QString> texts;
    // Records the label's text at each paint; returning false lets the paint go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) texts.push_back(static_cast<QLabel*>(watched)->text());
        return false;
    }
};

// A default geometry has no size: the attempt shows the computing text with -1 x -1, then keeps an
// unchanged copy of the loaded image and puts a note on the preview instead of a message box.
TEST_F(Methods, UndefinedGeometryKeepsTheUnresampledImageAndSaysWhy) {
    dlg.resize = CResizeObj();
    dlg.show();
    // Waits until the window is exposed, since a window that is not exposed gets no paint events
    // to record.
    ASSERT_TRUE(waitUntil([&] { return dlg.windowHandle() && dlg.windowHandle()->isExposed(); }));
    ASSERT_TRUE(idle());
    PaintedTexts painted;
    dlg.controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)->installEventFilter(&painted);
    check(true);
    // Waiting for a paint as well as for the end of work shows the status text was painted, not
    // only set.
    ASSERT_TRUE(waitUntil([&] { return !dlg.computing() && !painted.texts.empty(); }));
    EXPECT_NE(std::find(painted.texts.begin(), painted.texts.end(),
                        "Compute new filtered image with dimensions -1 x -1 ..."),
              painted.texts.end())
        << "the computing text is painted during the attempt";
    EXPECT_EQ(dlg.resampledImage.getWidth(), 60u);
    EXPECT_TRUE(samePixels(*dlg.loadedImage, dlg.resampledImage));
    EXPECT_TRUE(boxes.texts().empty());
    // The pane says why nothing changed, and the note is painted over the picture.
    EXPECT_EQ(dlg.preview()->note(), "Resize dimensions not yet defined: the image is shown unresampled");
    const QImage before = dlg.preview()->grab().toImage();
    // A pixel near the top left must be the note's background colour, drawn over the picture.
    EXPECT_EQ(before.pixelColor(8, 8), QColor(255, 255, 225));
    saveScreenshot(&dlg, "methods-undefined-geometry");
    check(false);
    EXPECT_EQ(dlg.preview()->note(), "");
}

// With no images the checkbox and method clicks start nothing, the loaded image stays invalid and
// no note appears; Cancel rejects.
TEST_F(Methods, EmptyListShowsNothing) {
    CMethodsDlg empty;
    empty.show();
    EXPECT_EQ(empty.controlAs<QComboBox>(MethodsCtl::IMAGE_LIST)->count(), 0);
    empty.controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->click();
    empty.radioGroup(MethodsCtl::NEAREST)->button(2)->click();
    EXPECT_FALSE(empty.computing());
    EXPECT_FALSE(empty.loadedImage->isValid());
    EXPECT_EQ(empty.preview()->note(), "");
    empty.controlAs<QPushButton>(IDCANCEL)->click();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
}

// ---- Info dialog ------------------------------------------------------------------------------

TEST(Info, VersionAndLinkColoursByState) {
    platform::RecordingMessageBoxSink boxes;
    platform::ScopedMessageBoxSink scope{boxes};
    std::vector<std::string> opened;
    // The opener is replaced by one that records the address and reports success, so no browser
    // starts.
    CMyHyperLink::setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    CInfoDlg dlg;
    dlg.show();
    saveScreenshot(&dlg, "info");
    EXPECT_EQ(dlg.controlAs<QLabel>(InfoCtl::VERSION_TEXT)->text(), "Version : 1.1 build 005");
    // The shown text comes from the version numbers; versionText is also checked with other
    // numbers.
    EXPECT_EQ(versionText(2, 0, 1234), "Version : 2.0 build 1234");
    CMyHyperLink* link = dlg.link();
    EXPECT_EQ(link->currentColour(), CMyHyperLink::linkColour);
    EXPECT_TRUE(link->font().underline());
    // Enter switches to the hover colour and Leave back to the link colour.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->currentColour(), CMyHyperLink::hoverColour);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->currentColour(), CMyHyperLink::linkColour);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A full press and release opens the product address once; afterwards the visited colour shows
    // even while hovered.
    QApplication::sendEvent(link, &enter);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
    EXPECT_EQ(opened, std::vector<std::string>{PRODUCT_URL});
    EXPECT_EQ(link->currentColour(), CMyHyperLink::visitedColour) << "visited wins over hover";
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(boxes.texts().empty());

    // Without a browser the address is shown where it can be copied.
    CMyHyperLink::setOpener([](const std::string&) { return false; });
    // When the opener fails, the click shows the address in a message box instead.
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"No web browser could be opened. The address is :\n" +
                                                      std::string(PRODUCT_URL)});
    // The opener is reset so later tests do not inherit the recording one.
    CMyHyperLink::setOpener(nullptr);
}

}  // namespace
