// The main window as a person uses it, with the real controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <unistd.h>

#include <filesystem>
#include <unistd.h>

#include "core/settings_store.h"
#include "core/validation.h"
#include "platform/filesystem.h"
#include "platform/message_box.h"
#include "platform/registry_hive.h"
#include "tests/support/images.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"
#include "tests/ui/group_box_check.h"
#include "ui/button_glyph.h"
#include "ui/latest_work.h"
#include "ui/folder_dialog.h"
#include "ui/image_list_model.h"
#include "ui/image_preview.h"
#include "ui/methods_dlg.h"
#include "ui/process_dlg.h"
#include "ui/size_options_dlg.h"
#include "ui/up_down.h"
#include "ui/varno_dlg.h"
#include "ui/widget_messages.h"

namespace {

// Answers every real message box with OK as soon as it shows, keeping its text.
class BoxAnswerer {
public:
    // Every 20 ms the lambda looks at the active modal widget; if it is a message box, its text is
    // appended to texts and OK is clicked. The lambda holds a reference to texts, so the list must
    // outlive the answerer.
    explicit BoxAnswerer(QStringList& texts) {
        QObject::connect(&timer_, &QTimer::timeout, [&texts] {
            // A tick that finds no modal widget, or a modal dialog that is not a QMessageBox, does
            // nothing, so the answerer can stay alive across dialogs it must leave alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start(20);
    }

private:
    // The timer lives as long as the answerer, so destroying the answerer stops the answering.
    QTimer timer_;
};

// Each test gets a fresh temporary folder holding the settings file, an input tree and a place for
// output. It also gets a recording sink that collects message box texts in place of real boxes.
// scope is declared after boxes, so it is built once boxes exists and is destroyed before it.
class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        // Settings are read from and written to a file inside the temporary folder, so a test that
        // stores nothing starts with no stored settings, and nothing reaches the user's own
        // settings.
        platform::setUserHivePath(tmp / "config/user.reg");
        in = tmp / "in";
        out = tmp / "out";
        // The input tree sorts to three rows: /a.jpg (40 x 30), /sub/b.jpg (20 x 10) and
        // /sub/not.jpg, a file named like a JPEG that holds text. Without recursion only /a.jpg is
        // found.
        writeJpeg(in + "/a.jpg", 40, 30);
        writeJpeg(in + "/sub/b.jpg", 20, 10);
        writeFile(in + "/sub/not.jpg", "text");
    }
    void TearDown() override {
        // Tests point the folder dialog at a local string. Clearing the answer keeps a later test
        // from reading that string after it is gone, and the empty hive path undoes the
        // redirection made in SetUp.
        CFolderDialog::setAnswerForTests(nullptr);
        platform::setUserHivePath("");
    }
    // Saves settings as a previous session would have. Only ISO_RATIO sets a resize, a ratio of
    // 0.5, which halves sizes: 40 x 30 becomes 20 x 15 and 20 x 10 becomes 10 x 5. Any other type
    // leaves the resize untouched.
    void store(const std::string& input, const std::string& output, int type = CResizeObj::UNDEFINED) {
        CStoredSettings s;
        s.job.inputDirectory = input;
        s.job.outputDirectory = output;
        s.job.jpegQuality = 80;
        if (type == CResizeObj::ISO_RATIO) s.job.resize.setIsoRatio(0.5);
        saveSettings(s);
    }
    // The window is shown so that layout, focus and resize events run as they do for a user; the
    // caller owns it and it is destroyed when the pointer goes out of scope.
    std::unique_ptr<CvarnoDlg> open() {
        auto w = std::make_unique<CvarnoDlg>();
        w->show();
        return w;
    }
    // Reads a control that is either a line edit or a label, trying the line edit first.
    static QString text(CvarnoDlg& w, int id) {
        if (auto* edit = w.controlAs<QLineEdit>(id)) return edit->text();
        return w.controlAs<QLabel>(id)->text();
    }
    // The Dimensions dialog as a person fills it: a fixed width, Never enlarge or not, OK.
    static void chooseFixedWidth(CvarnoDlg& w, const char* width, bool neverEnlarge) {
        // beforeModal is handed the dialog the click opens, so the hook picks the second ISO_RATIO
        // button (the fixed width choice, judging by the label text the tests expect), types the
        // width, sets the box and clicks OK. The hook stays set afterwards. A later dialog of
        // another type would make the reference dynamic_cast throw std::bad_cast, which is why
        // tests clear it before Start.
        w.beforeModal = [width, neverEnlarge](QDialog& d) {
            auto& dims = dynamic_cast<CSizeOptionsDlg&>(d);
            dims.radioGroup(DimensionsCtl::ISO_RATIO)->button(1)->click();
            dims.controlAs<QLineEdit>(DimensionsCtl::ISO_WIDTH)->setText(width);
            dims.controlAs<QCheckBox>(DimensionsCtl::NEVER_ENLARGE)->setChecked(neverEnlarge);
            dims.controlAs<QPushButton>(IDOK)->click();
        };
        w.controlAs<QPushButton>(MainCtl::DIMENSIONS_BUTTON)->click();
    }
    // True once the analysis thread has stopped and row 0, /a.jpg, shows its width; false if
    // waitUntil gives up, so callers assert on it. Only row 0 is checked, so a test that reads
    // another row waits for that row on its own.
    static bool analysed(CvarnoDlg& w) {
        return waitUntil([&] { return !w.analysisThread.isRunning() && w.listModel()->cell(0, 1) != ""; });
    }

    TempDir tmp;
    // in holds the scanned tree. SetUp never creates out, so its existence after a test shows that
    // a run wrote there.
    std::string in, out;
    // boxes records each text the window would show in a message box; its answer field, set by a
    // test, is the reply to yes/no questions.
    platform::RecordingMessageBoxSink boxes;
    // While scope lives, message boxes go to boxes; tests that need real boxes open a nested scope
    // with a Qt sink.
    platform::ScopedMessageBoxSink scope{boxes};
};

// No folders are stored, so nothing is scanned and no box is shown.
TEST_F(MainWindow, FirstRunStartsEmpty) {
    auto w = open();
    saveScreenshot(w.get(), "main-window-first-run");
    EXPECT_EQ(w->windowTitle(), "Quorvex");
    EXPECT_EQ(text(*w, MainCtl::INPUT_DIR), "");
    EXPECT_EQ(text(*w, MainCtl::OUTPUT_DIR), "");
    EXPECT_TRUE(w->controlAs<QCheckBox>(MainCtl::RECURSIVE)->isChecked());
    EXPECT_EQ(text(*w, MainCtl::QUALITY_EDIT), "80");
    EXPECT_EQ(text(*w, MainCtl::DIMENSIONS_TEXT), "Resize dimensions not yet defined");
    EXPECT_EQ(text(*w, MainCtl::METHOD_TEXT), "Method : nearest neighbour");
    EXPECT_EQ(w->listModel()->rowCount(), 0);
    EXPECT_FALSE(w->analysisThread.isRunning());
    EXPECT_TRUE(boxes.texts().empty());
}

// The columns are path relative to the input, width, height, new width and new height. With the
// ratio of 0.5, /a.jpg (40 x 30) shows 20 as its new width and /sub/b.jpg (20 x 10) shows 5 as its
// new height.
TEST_F(MainWindow, StoredFoldersAreScannedAndAnalysed) {
    store(in, out, CResizeObj::ISO_RATIO);
    auto w = open();
    ASSERT_EQ(w->listModel()->rowCount(), 3);
    EXPECT_EQ(w->listModel()->cell(0, 0), "/a.jpg");
    EXPECT_EQ(w->listModel()->cell(2, 0), "/sub/not.jpg");
    EXPECT_EQ(text(*w, MainCtl::IMAGE_COUNT), "Number of images found : 3   ");
    ASSERT_TRUE(analysed(*w));
    ASSERT_TRUE(waitUntil([&] { return w->listModel()->cell(1, 4) != ""; }));
    EXPECT_EQ(w->listModel()->cell(0, 1), "40");
    EXPECT_EQ(w->listModel()->cell(0, 2), "30");
    EXPECT_EQ(w->listModel()->cell(0, 3), "20");
    EXPECT_EQ(w->listModel()->cell(1, 4), "5");
    EXPECT_EQ(w->listModel()->cell(2, 1), "") << "not a JPEG: its columns stay empty";
    EXPECT_EQ(w->listModel()->cell(3, 1), "");
    saveScreenshot(w.get(), "main-window");

    // Selecting a row loads its image into the preview.
    w->listView()->setCurrentIndex(w->listModel()->index(1, 0));
    // Decoding for the preview runs off the GUI thread, so the test waits for loading to end; row
    // 1 is /sub/b.jpg, 20 pixels wide.
    ASSERT_TRUE(waitUntil([&] { return !w->preview()->loading(); }));
    ASSERT_TRUE(w->preview()->shownImage());
    EXPECT_EQ(w->preview()->shownImage()->getWidth(), 20u);
}

TEST_F(MainWindow, ThePreviewShowsOnlyWhatTheUserSelected) {
    store(in, out);
    writeJpeg(tmp / "other/c.jpg", 64, 64);
    auto w = open();
    ASSERT_TRUE(analysed(*w));
    QTreeView* list = w->listView();
    // Tabbing into the list makes row 0 current, but selects nothing: no picture.
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list, &tabIn);
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(w->preview()->loading());
    EXPECT_EQ(w->preview()->shownImage(), nullptr);

    // The selection decodes on a worker; a newer selection wins over one still decoding.
    list->setCurrentIndex(w->listModel()->index(1, 0));
    EXPECT_TRUE(w->preview()->loading()) << "the window does not wait for the decoding";
    EXPECT_EQ(w->preview()->cursor().shape(), Qt::BusyCursor);
    list->setCurrentIndex(w->listModel()->index(0, 0));
    ASSERT_TRUE(waitUntil([&] { return !w->preview()->loading(); }));
    ASSERT_TRUE(w->preview()->shownImage());
    EXPECT_EQ(w->preview()->shownImage()->getWidth(), 40u);
    // The first wait can end once row 0 is shown while the row 1 worker still runs. Waiting for
    // all workers and then processing events delivers any late result, which must not replace the
    // picture.
    ASSERT_TRUE(waitUntil([] { return CLatestWork::runningWorkers() == 0; }));
    QApplication::processEvents();
    EXPECT_EQ(w->preview()->shownImage()->getWidth(), 40u) << "the older decoding was dropped";
    EXPECT_NE(w->preview()->cursor().shape(), Qt::BusyCursor);

    // Another input folder: no row is selected, so no picture of the old folder stays.
    std::string answer = tmp / "other";
    CFolderDialog::setAnswerForTests(&answer);
    w->controlAs<QPushButton>(MainCtl::CHOOSE_INPUT)->click();
    EXPECT_EQ(w->listModel()->rowCount(), 1);
    EXPECT_EQ(w->preview()->shownImage(), nullptr);
    // Also when the choice comes while an old row is still decoding.
    list->setCurrentIndex(w->listModel()->index(0, 0));
    answer = in;
    w->controlAs<QPushButton>(MainCtl::CHOOSE_INPUT)->click();
    ASSERT_TRUE(waitUntil([] { return CLatestWork::runningWorkers() == 0; }));
    QApplication::processEvents();
    EXPECT_EQ(w->preview()->shownImage(), nullptr);
    EXPECT_FALSE(w->preview()->loading());
}

// Column 0 elides in the middle, keeping both ends of a long path, and its tooltip gives the full
// path. All 300 extra pixels of width go to column 0 while columns 1 and 4 keep theirs. The header
// settles only after layout events, hence the waits.
TEST_F(MainWindow, TheNameColumnTakesTheSpareWidthAndShowsTheFileName) {
    store(in, out);
    auto w = open();
    QTreeView* list = w->listView();
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(w->listModel()->data(w->listModel()->index(1, 0), Qt::ToolTipRole).toString(),
              QString::fromStdString(in + "/sub/b.jpg"));
    const int before = list->header()->sectionSize(0);
    const std::vector<int> others = {list->header()->sectionSize(1), list->header()->sectionSize(4)};
    w->resize(w->width() + 300, w->height() + 100);
    ASSERT_TRUE(waitUntil([&] { return list->header()->sectionSize(0) != before; }));
    EXPECT_EQ(list->header()->sectionSize(0), before + 300);
    EXPECT_EQ((std::vector<int>{list->header()->sectionSize(1), list->header()->sectionSize(4)}), others);
    w->resize(w->width() - 300, w->height() - 100);
    ASSERT_TRUE(waitUntil([&] { return list->header()->sectionSize(0) == before; }));
}

TEST_F(MainWindow, SmallControlsSayWhatTheyDo) {
    store(in, out);
    auto w = open();
    struct Case {
        int id;
        const char* tip;
        CButtonGlyph::Shape shape;
    };
    const Case shown[] = {{MainCtl::PREVIEW_TOGGLE, "Hide the preview", CButtonGlyph::CHEVRON_DOWN},
                          {MainCtl::SPLITTER, "Drag to share the height between list and preview",
                           CButtonGlyph::GRIP}};
    for (const Case& c : shown) {
        EXPECT_EQ(w->control(c.id)->toolTip(), c.tip);
        auto* glyph = w->control(c.id)->findChild<CButtonGlyph*>();
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->shape(), c.shape);
        EXPECT_EQ(glyph->size(), w->control(c.id)->size());
        // Something is drawn in the middle of the button.
        const QImage image = w->control(c.id)->grab().toImage();
        const QPoint middle = image.rect().center();
        EXPECT_NE(image.pixelColor(middle), image.pixelColor(QPoint(3, middle.y()))) << c.id;
    }
    // Each click flips the preview: hiding it shows Show the preview with CHEVRON_UP, and showing
    // it again returns to Hide the preview.
    w->controlAs<QPushButton>(MainCtl::PREVIEW_TOGGLE)->click();
    EXPECT_EQ(w->control(MainCtl::PREVIEW_TOGGLE)->toolTip(), "Show the preview");
    EXPECT_EQ(w->control(MainCtl::PREVIEW_TOGGLE)->findChild<CButtonGlyph*>()->shape(),
              CButtonGlyph::CHEVRON_UP);
    w->controlAs<QPushButton>(MainCtl::PREVIEW_TOGGLE)->click();
    EXPECT_EQ(w->control(MainCtl::PREVIEW_TOGGLE)->toolTip(), "Hide the preview");

    // A click on the text of the recursion box toggles it and rescans.
    QWidget* label = w->control(MainCtl::RECURSIVE_LABEL);
    // Press and release go straight to the label at a point inside it, as a mouse click would, so
    // the test does not depend on where the window lies on screen.
    auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    };
    // Unchecking recursion leaves only /a.jpg; checking it again brings back the two files in sub.
    click(QPoint(5, 5));
    EXPECT_FALSE(w->controlAs<QCheckBox>(MainCtl::RECURSIVE)->isChecked());
    EXPECT_EQ(w->listModel()->rowCount(), 1);
    click(QPoint(5, 5));
    EXPECT_TRUE(w->controlAs<QCheckBox>(MainCtl::RECURSIVE)->isChecked());
    EXPECT_EQ(w->listModel()->rowCount(), 3);
}

TEST_F(MainWindow, GroupBoxesFrameTheirControls) {
    auto w = open();
    EXPECT_EQ(checkGroupBoxes(*w), 2);
}

TEST_F(MainWindow, EqualStoredFoldersAreNotScanned) {
    // Three spellings of the same folder (identical, with a trailing slash, and through sub/..)
    // must all count as equal. Each pass stores them afresh and opens a new window, which drops
    // both fields and scans nothing.
    for (const std::string& output : {in, in + "/", in + "/sub/.."}) {
        store(in, output);
        auto w = open();
        EXPECT_EQ(text(*w, MainCtl::INPUT_DIR), "") << output;
        EXPECT_EQ(text(*w, MainCtl::OUTPUT_DIR), "") << output;
        EXPECT_EQ(w->listModel()->rowCount(), 0) << output;
    }
}

TEST_F(MainWindow, ChoosingFolders) {
    auto w = open();
    std::string answer = in;
    // The answer is read at each click, so changing the string sets what the next folder dialog
    // returns; an empty string acts as a cancel.
    CFolderDialog::setAnswerForTests(&answer);
    w->controlAs<QPushButton>(MainCtl::CHOOSE_INPUT)->click();
    EXPECT_EQ(text(*w, MainCtl::INPUT_DIR), QString::fromStdString(in));
    EXPECT_EQ(w->listModel()->rowCount(), 3);
    answer = in + "/";  // the same folder spelt otherwise
    w->controlAs<QPushButton>(MainCtl::CHOOSE_OUTPUT)->click();
    // An output equal to the input is refused with one box, and the field stays empty.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{SAME_OUTPUT_TEXT});
    EXPECT_EQ(text(*w, MainCtl::OUTPUT_DIR), "");
    answer = out;
    w->controlAs<QPushButton>(MainCtl::CHOOSE_OUTPUT)->click();
    EXPECT_EQ(text(*w, MainCtl::OUTPUT_DIR), QString::fromStdString(out));
    boxes.clear();
    answer = out;
    // Choosing the output folder as input is refused and clears the input field, but the rows of
    // the earlier scan stay.
    w->controlAs<QPushButton>(MainCtl::CHOOSE_INPUT)->click();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{SAME_INPUT_TEXT});
    EXPECT_EQ(text(*w, MainCtl::INPUT_DIR), "");
    EXPECT_EQ(w->listModel()->rowCount(), 3) << "the list keeps its rows";
    answer.clear();  // cancel changes nothing
    w->controlAs<QPushButton>(MainCtl::CHOOSE_OUTPUT)->click();
    EXPECT_EQ(text(*w, MainCtl::OUTPUT_DIR), QString::fromStdString(out));
}

TEST_F(MainWindow, RecursionClickRescans) {
    store(in, out);
    auto w = open();
    // Clicking the box itself, not its label, also rescans: one row without recursion, three with
    // it.
    w->controlAs<QCheckBox>(MainCtl::RECURSIVE)->click();
    EXPECT_EQ(w->listModel()->rowCount(), 1);
    w->controlAs<QCheckBox>(MainCtl::RECURSIVE)->click();
    EXPECT_EQ(w->listModel()->rowCount(), 3);
}

TEST_F(MainWindow, AppendTextAndQualityChecks) {
    auto w = open();
    auto* append = w->controlAs<QLineEdit>(MainCtl::APPEND_TEXT);
    // Letters, digits, hyphen, underscore and the empty text pass unchanged.
    for (const char* good : {"abc-1_Z", ""}) {
        append->setText(good);
        // The kill-focus handlers are called directly, so the check runs without moving focus
        // between controls.
        w->OnAppendTextKillFocus();
        EXPECT_EQ(append->text(), good);
    }
    // A space, or a non-ASCII letter given here as UTF-8 bytes, fails: the field is cleared and
    // the rule is shown once.
    for (const char* bad : {"a b", "caf\xC3\xA9"}) {
        boxes.clear();
        append->setText(QString::fromUtf8(bad));
        w->OnAppendTextKillFocus();
        EXPECT_EQ(append->text(), "");
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{APPEND_TEXT_RULE});
    }
    auto* quality = w->controlAs<QLineEdit>(MainCtl::QUALITY_EDIT);
    struct Case {
        const char* entry;
        int quality;
        bool message;
    };
    // Empty, non-numeric and out-of-range entries such as 0 or 150 all become 100, not the earlier
    // 80, with one box each; 1, 55 and 100 are kept without a box. In every case the field shows
    // the value kept in job.
    const Case cases[] = {{"0", 100, true},  {"", 100, true},   {"abc", 100, true},
                          {"150", 100, true}, {"1", 1, false},  {"100", 100, false}, {"55", 55, false}};
    for (const Case& c : cases) {
        boxes.clear();
        quality->setText(c.entry);
        w->OnJpegQualityKillFocus();
        EXPECT_EQ(w->job.jpegQuality, c.quality) << c.entry;
        EXPECT_EQ(quality->text(), QString::number(c.quality)) << c.entry;
        EXPECT_EQ(boxes.texts().size(), c.message ? 1u : 0u) << c.entry;
    }
}

// Each Start click fails on its first unmet condition, with one box per click. First there is no
// input folder. Then, with an empty input folder, there is no output. Then there is no image in
// that folder. Finally, with in chosen, there is no resize, since nothing was stored.
TEST_F(MainWindow, StartChecksInOrder) {
    auto w = open();
    w->controlAs<QPushButton>(MainCtl::START)->click();
    std::string answer = tmp / "empty";
    std::filesystem::create_directory(answer);
    CFolderDialog::setAnswerForTests(&answer);
    w->OnChooseInputDirectory();
    w->controlAs<QPushButton>(MainCtl::START)->click();
    answer = out;
    w->OnChooseOutputDirectory();
    w->controlAs<QPushButton>(MainCtl::START)->click();
    answer = in;
    w->OnChooseInputDirectory();
    w->controlAs<QPushButton>(MainCtl::START)->click();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{NO_INPUT_TEXT, NO_OUTPUT_TEXT, NO_IMAGE_TEXT, NO_GEOMETRY_TEXT}));
}

// Never enlarge and the metadata box: the list shows what will be written, the run
// writes it, and Quit keeps both choices.
TEST_F(MainWindow, NeverEnlargeAndKeepMetadata) {
    store(in, out);
    auto w = open();
    ASSERT_TRUE(analysed(*w));
    // A fixed width of 30 with Never enlarge: /a.jpg (40 x 30) scales by 30/40 to 30 x 22.5, shown
    // as 23, while /sub/b.jpg, already 20 wide, keeps 20 x 10.
    chooseFixedWidth(*w, "30", true);
    EXPECT_TRUE(w->job.shrinkOnly);
    EXPECT_EQ(w->listModel()->cell(0, 3), "30") << "40 x 30 shrinks to 30 x 23";
    EXPECT_EQ(w->listModel()->cell(1, 3), "20") << "20 x 10 is not enlarged";
    EXPECT_EQ(w->listModel()->cell(1, 4), "10");
    // Ticking Keep metadata sets the job's metadata mode to All.
    w->controlAs<QCheckBox>(MainCtl::KEEP_METADATA)->click();
    EXPECT_EQ(w->job.metadata, MetadataMode::All);
    // The dimensions hook is cleared so the processing dialog that Start opens is not cast to
    // CSizeOptionsDlg.
    w->beforeModal = nullptr;
    w->controlAs<QPushButton>(MainCtl::START)->click();
    // The written copy of /sub/b.jpg is decoded to show the run kept it at 20 pixels rather than
    // widening it to 30.
    Bitmap b(FreeImage_Load(FIF_JPEG, (out + "/sub/b.jpg").c_str(), 0));
    ASSERT_TRUE(b);
    EXPECT_EQ(FreeImage_GetWidth(b.get()), 20u);
    boxes.clear();
    // Quit stores the job, so a fresh load of the settings and a second window both see the two
    // choices.
    w->controlAs<QPushButton>(MainCtl::QUIT)->click();
    CStoredSettings saved;
    loadSettings(saved);
    EXPECT_TRUE(saved.job.shrinkOnly);
    EXPECT_EQ(saved.job.metadata, MetadataMode::All);
    auto again = open();
    EXPECT_TRUE(again->controlAs<QCheckBox>(MainCtl::KEEP_METADATA)->isChecked());
}

TEST_F(MainWindow, DimensionsThenAFullRun) {
    store(in, out);
    auto w = open();
    ASSERT_TRUE(analysed(*w));
    // Width 10 without Never enlarge: 40 x 30 scales by 10/40 to 10 x 7.5, shown as 8. The job's
    // image entries hold the same new width as the list.
    chooseFixedWidth(*w, "10", false);
    EXPECT_EQ(text(*w, MainCtl::DIMENSIONS_TEXT),
              "Isotropic resize with a fixed width equal to 10 pixels");
    EXPECT_EQ(w->listModel()->cell(0, 3), "10");
    EXPECT_EQ(w->listModel()->cell(0, 4), "8");
    EXPECT_EQ(w->images[0].newWidth, 10);

    w->beforeModal = nullptr;  // the processing dialog closes by itself at the end
    // _s goes before the extension, so a.jpg is written as a_s.jpg under out, and b keeps its sub
    // folder.
    w->controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->setText("_s");
    w->controlAs<QPushButton>(MainCtl::START)->click();
    // The click returns only after the run, so the processing thread has stopped and the files can
    // be read at once.
    EXPECT_FALSE(w->processingThread.isRunning());
    Bitmap a(FreeImage_Load(FIF_JPEG, (out + "/a_s.jpg").c_str(), 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(FreeImage_GetWidth(a.get()), 10u);
    EXPECT_TRUE(platform::pathExists(out + "/sub/b_s.jpg"));
    // not.jpg cannot be decoded, so no output exists for it.
    EXPECT_FALSE(platform::pathExists(out + "/sub/not_s.jpg"));
    // A run that left an image out says so, once, naming it.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"2 of 3 images were written. Not written:\n\n"
                                                      "skipped, not a JPEG or unreadable (1):\n/sub/not.jpg"});
}

TEST_F(MainWindow, OutputInsideTheInputAsksFirst) {
    // The output folder lies inside the input, so with recursion a later scan would list the
    // outputs; Start asks before running.
    const std::string inside = in + "/resized";
    store(in, inside, CResizeObj::ISO_RATIO);
    auto w = open();
    ASSERT_EQ(w->listModel()->rowCount(), 3);
    for (bool yes : {false, true}) {
        boxes.clear();
        // boxes.answer is the reply: No writes nothing, and Yes runs and writes resized/a.jpg.
        boxes.answer = yes;
        w->controlAs<QPushButton>(MainCtl::START)->click();
        ASSERT_FALSE(boxes.texts().empty());
        EXPECT_NE(boxes.texts()[0].find("inside the input folder"), std::string::npos);
        EXPECT_EQ(platform::pathExists(inside + "/a.jpg"), yes) << "No starts nothing";
    }
    // Without recursion the outputs are never listed: no question.
    boxes.clear();
    // Turning recursion off rescans only the top of in, so the outputs in resized cannot be listed
    // and Start asks nothing.
    w->controlAs<QCheckBox>(MainCtl::RECURSIVE)->click();
    w->controlAs<QPushButton>(MainCtl::START)->click();
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MainWindow, UnreadableFoldersAreReportedAfterTheScan) {
    // Root bypasses file permissions and would read the locked folder, so the test needs an
    // ordinary user.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder; quorvex-batch's tests cover this as another user";
    std::filesystem::create_directories(in + "/locked");
    // The folder is locked before the window opens, since opening scans the stored input.
    std::filesystem::permissions(in + "/locked", std::filesystem::perms::none);
    store(in, out);
    auto w = open();
    // The scan is over once open returns, so the rights are given back at once and the folder does
    // not stay unreadable.
    std::filesystem::permissions(in + "/locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(text(*w, MainCtl::SCAN_MESSAGE), "1 folder could not be read");
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find(in + "/locked (Permission denied)"), std::string::npos);
}

// Alt+P while a field still has the focus: the field is checked once, and a text that
// could climb out of the output folder never reaches the run.
TEST_F(MainWindow, StartKeyChecksTheFocusedFieldOnce) {
    // For this test, real Qt boxes replace the recording sink, so the window shows modal boxes and
    // BoxAnswerer clicks their OK.
    CQtMessageBoxSink qtBoxes;
    platform::ScopedMessageBoxSink realBoxes(qtBoxes);
    store(in, out, CResizeObj::ISO_RATIO);
    auto w = open();
    // Alt+P reaches the window only when it is the active window, so the test waits until it is.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QStringList answered;
    BoxAnswerer answerer(answered);
    bool ran = false;
    // ran becomes true if the window opens any dialog, which after Start means the run began.
    w->beforeModal = [&](QDialog&) { ran = true; };

    auto* append = w->controlAs<QLineEdit>(MainCtl::APPEND_TEXT);
    append->setFocus();
    // A text that climbs out of the output folder must fail the append rule before Start acts.
    append->setText("/../../../escaped");
    QTest::keyClick(w->windowHandle(), Qt::Key_P, Qt::AltModifier);
    waitUntil([&] { return !answered.isEmpty() || ran; });  // a mnemonic clicks a moment later
    // The extra 200 ms gives a second box or a late run time to appear, so that exactly one box is
    // really checked.
    QTest::qWait(200);
    EXPECT_EQ(answered, QStringList{APPEND_TEXT_RULE});
    EXPECT_FALSE(ran);
    EXPECT_EQ(append->text(), "");
    // out did not exist before, so its absence shows no run wrote anything.
    EXPECT_FALSE(platform::pathExists(out));

    answered.clear();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto* quality = w->controlAs<QLineEdit>(MainCtl::QUALITY_EDIT);
    quality->setFocus();
    // An invalid quality is reset and reported, yet the run goes on. The test awaits two boxes:
    // the quality box, which must appear exactly once, and one more.
    quality->setText("abc");
    QTest::keyClick(w->windowHandle(), Qt::Key_P, Qt::AltModifier);
    waitUntil([&] { return !w->processingThread.isRunning() && answered.size() >= 2; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(answered.count("JPEG Quality must be in the set [1 , 100]%"), 1) << answered.join("|").toStdString();
}

TEST_F(MainWindow, CancelledMethodsKeepsTheMethodAndOkTakesIt) {
    store(in, out);
    auto w = open();
    // The hook picks the fourth button of the NEAREST group and then cancels, so the job keeps
    // method 0.
    w->beforeModal = [](QDialog& d) {
        auto& m = dynamic_cast<CMethodsDlg&>(d);
        m.radioGroup(MethodsCtl::NEAREST)->button(3)->click();
        m.controlAs<QPushButton>(IDCANCEL)->click();
    };
    w->controlAs<QPushButton>(MainCtl::METHOD_BUTTON)->click();
    EXPECT_EQ(w->job.method, 0);
    // The same pick followed by OK sets method 3, and the label names it.
    w->beforeModal = [](QDialog& d) {
        auto& m = dynamic_cast<CMethodsDlg&>(d);
        m.radioGroup(MethodsCtl::NEAREST)->button(3)->click();
        m.controlAs<QPushButton>(IDOK)->click();
    };
    w->controlAs<QPushButton>(MainCtl::METHOD_BUTTON)->click();
    EXPECT_EQ(w->job.method, 3);
    EXPECT_EQ(text(*w, MainCtl::METHOD_TEXT), "Method : Biquadratic sharp");
}

TEST_F(MainWindow, QuitSavesTheCloseBoxDoesNot) {
    store(in, out);
    {
        auto w = open();
        w->controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->setText("_q");
        // Escape and Return go to the window as key presses, the keys that close or accept a plain
        // QDialog.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &escape);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        EXPECT_TRUE(w->isVisible()) << "Escape and Enter never close it";
        // close() acts as the close box does and leaves the stored settings untouched, so the
        // stored append text stays empty.
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    CStoredSettings s;
    loadSettings(s);
    EXPECT_EQ(s.job.textToAppend, "");
    {
        auto w = open();
        w->controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->setText("_q");
        w->controlAs<QLineEdit>(MainCtl::QUALITY_EDIT)->setText("42");
        // Quit stores what the fields show, even the quality typed without leaving its field.
        w->controlAs<QPushButton>(MainCtl::QUIT)->click();
        EXPECT_FALSE(w->isVisible());
    }
    loadSettings(s);
    EXPECT_EQ(s.job.textToAppend, "_q");
    EXPECT_EQ(s.job.jpegQuality, 42);
}

// Stored values outside the ranges of typed input: the window starts with their
// defaults and says so in one box; after Quit they are stored in range and the next
// start says nothing.
TEST_F(MainWindow, OutOfRangeSettingsAreResetWithOneBox) {
    // Builds a line of a registry export file: the quoted name, =hex:, then each byte of the value
    // as two lowercase hex digits, comma-separated, in the host's memory order. A 4-byte zero
    // gives 00,00,00,00. byte holds one comma, two digits and the terminator.
    auto hex = [](const char* name, const void* data, size_t size) {
        std::string line = "\"" + std::string(name) + "\"=hex:";
        char byte[4];
        for (size_t i = 0; i < size; ++i) {
            std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", static_cast<const unsigned char*>(data)[i]);
            line += byte;
        }
        return line + "\n";
    };
    // Ratio 20, width 100000 and quality 0 are stored as raw binary values, and "a b" holds a
    // space that the append rule refuses.
    const double ratio = 20;
    const std::int32_t type = CResizeObj::ISO_FIXED_W, width = 100000, quality = 0;
    writeFile(tmp / "config/user.reg",
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorvex\\Settings]\n"
              "\"TextToAppend\"=\"a b\"\n" +
                  hex("ResizeType", &type, 4) + hex("IsoRatio", &ratio, 8) + hex("IsoFixedW", &width, 4) +
                  hex("JPEGQuality", &quality, 4));
    {
        auto w = open();
        // One box names all five reset values, and the controls show the defaults.
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Some stored settings were out of range and have been "
                                                          "reset to their defaults: TextToAppend, JPEGQuality, "
                                                          "IsoRatio, IsoFixedW, ResizeType"});
        EXPECT_EQ(text(*w, MainCtl::APPEND_TEXT), "");
        EXPECT_EQ(text(*w, MainCtl::QUALITY_EDIT), "80");
        EXPECT_EQ(text(*w, MainCtl::DIMENSIONS_TEXT), "Resize dimensions not yet defined");
        // Quit stores the defaults, so the next start finds nothing out of range and stays silent.
        w->controlAs<QPushButton>(MainCtl::QUIT)->click();
    }
    boxes.clear();
    auto again = open();
    EXPECT_TRUE(boxes.texts().empty());
}

// A settings folder of another user is not read; the window says why in one box and
// the Quit that follows writes nothing there.
TEST_F(MainWindow, SettingsFolderOfAnotherUserIsRefusedWithOneBox) {
    // Only root can hand the folder to another user with chown.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root can give a folder to another user (uid 65534)";
    store(in, out, CResizeObj::ISO_RATIO);
    const std::string dir = tmp / "config";
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    // The file's bytes before the window opens, kept to compare after Quit.
    const std::string before = readFile(dir + "/user.reg");
    {
        auto w = open();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_NE(boxes.texts()[0].find("The settings folder " + dir + " is owned by another user"), std::string::npos)
            << boxes.texts()[0];
        // The settings are refused, so the stored input folder is not loaded.
        EXPECT_EQ(text(*w, MainCtl::INPUT_DIR), "") << "nothing is read";
        w->controlAs<QPushButton>(MainCtl::QUIT)->click();
    }
    EXPECT_EQ(readFile(dir + "/user.reg"), before) << "nothing is written";
}

// A worker's message box while the window waits for that worker: the box is shown and
// answered, and nothing hangs.
TEST_F(MainWindow, StopWhileTheRunShowsAMessageBox) {
    // Real boxes, answered by BoxAnswerer, let the worker's own box appear while the window waits
    // for the run.
    CQtMessageBoxSink qtBoxes;
    platform::ScopedMessageBoxSink realBoxes(qtBoxes);
    store(in, out, CResizeObj::ISO_RATIO);
    // A folder named a.jpg in out makes saving the first output fail.
    std::filesystem::create_directories(out + "/a.jpg");  // the first output cannot be written
    auto w = open();
    QStringList answered;
    BoxAnswerer answerer(answered);
    // The hook gets the processing dialog, waits until its file line shows the first image under
    // way, and then clicks Stop.
    w->beforeModal = [](QDialog& d) {
        auto& dialog = dynamic_cast<CProcessDlg&>(d);
        // Stop as soon as the first image has begun; its save fails a moment later.
        waitUntil([&] {
            return dialog.controlAs<QLabel>(ProcessingCtl::FILE_LINE)
                ->text()
                .startsWith("Processing file");
        });
        dialog.controlAs<QPushButton>(ProcessingCtl::STOP)->click();
    };
    w->controlAs<QPushButton>(MainCtl::START)->click();
    EXPECT_FALSE(w->processingThread.isRunning());
    // Two boxes come: first the worker's failure for /a.jpg, then the summary, in which none were
    // written, one failed while writing and two were never reached because of the stop.
    ASSERT_EQ(answered.size(), 2) << "the run's own box, then what was not written";
    EXPECT_EQ(answered[0], QString::fromStdString("Problem occur in the creation of file : " + out + "/a.jpg"));
    EXPECT_TRUE(answered[1].startsWith("0 of 3 images were written. Not written:\n\nfailed, writing (1):\n/a.jpg"))
        << answered[1].toStdString();
    EXPECT_TRUE(answered[1].contains("not reached, stopped before it (2):")) << answered[1].toStdString();
}

}  // namespace
