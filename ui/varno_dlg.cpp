/*
 * Runs the main window of a batch image resizer: it builds the window from a control template,
 * wires buttons, check boxes and fields to handlers, and keeps `job` and `images` in step with
 * what the controls show. Choosing a folder or toggling the recursive box rescans on the GUI
 * thread, then restarts the analysis worker, which fills in each image's size and posts
 * WM_IMAGE_ANALYSED back through `target_` to `handleMessage`. A run starts the processing worker
 * beside a modal progress dialog, gathers per-image outcomes in a locked list and reports the
 * images not written once the worker has stopped. The list and preview share the height through a
 * splitter, a hide/show toggle and resize shares registered with `layout`. Settings are loaded at
 * start and saved when the window is quit.
 */
#include "ui/varno_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimerEvent>
#include <QTreeView>

#include "core/image_scan.h"
#include "core/settings_store.h"
#include "core/target_size.h"
#include "core/validation.h"
#include "platform/message_box.h"
#include "res/app_icon.xpm"
#include "resample/methods.h"
#include "ui/button_glyph.h"
#include "ui/dragger_button.h"
#include "ui/folder_dialog.h"
#include "ui/image_list_model.h"
#include "ui/image_preview.h"
#include "ui/info_dlg.h"
#include "ui/methods_dlg.h"
#include "ui/process_dlg.h"
#include "ui/size_options_dlg.h"
#include "ui/up_down.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Converts with the local 8-bit file-name encoding, so a path read from disk and shown in a field
// comes back as the same bytes through toPath.
QString fromPath(const std::string& path) { return QFile::decodeName(path.c_str()); }
std::string toPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

// Every custom control in the template other than PREVIEW becomes a dragger button, which is how
// the splitter is made.
QWidget* makeCustom(const ControlTemplate& c, QWidget* parent) {
    if (c.id == MainCtl::PREVIEW) return new CImagePreview(parent);
    return new CDraggerButton(parent);
}

const char* const QUALITY_TEXT = "JPEG Quality must be in the set [1 , 100]%";
const char* const OUTPUT_INSIDE_INPUT_QUESTION =
    "The output folder is inside the input folder, and sub-folders are searched: at the next scan the "
    "resized images will be listed as input and resized again.\n\nStart processing anyway?";

// The controls that registerPaneControls places: they follow the split of list and preview.
constexpr int kPaneControls[] = {MainCtl::IMAGE_LIST,   MainCtl::IMAGE_COUNT,
                                 MainCtl::SCAN_MESSAGE, MainCtl::PREVIEW_TOGGLE,
                                 MainCtl::SPLITTER,     MainCtl::PREVIEW};

}  // namespace

CvarnoDlg::CvarnoDlg(QWidget* parent) : CTemplateDialog(MAIN_TEMPLATE, parent, makeCustom) {
    setWindowTitle(QString::fromLatin1(APPLICATION_NAME));
    setWindowIcon(QIcon(QPixmap(app_icon_xpm)));
    // Platform messages that the workers post to `target_` are routed to handleMessage on the GUI
    // thread.
    target_ = std::make_unique<CWidgetMessageTarget>(
        this, [this](unsigned m, WPARAM w, LPARAM l) { return handleMessage(m, w, l); });

    model_ = new CImageListModel(this);
    listView()->setModel(model_);
    // Only a row the user selected reaches the preview: the current row that a list takes
    // by itself when it gets the focus is not a selection.
    connect(listView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Selecting one row yields one index per column, five here, so filtering on column
                // 0 loads the preview once per row.
                for (const QModelIndex& index : selected.indexes())
                    if (index.column() == 0) OnImageListItemChanged(index.row());
            });

    // Each template button's click is bound to a member handler through a pointer-to-member, so
    // every binding is one line.
    auto button = [this](int id, void (CvarnoDlg::*handler)()) {
        connect(controlAs<QPushButton>(id), &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(MainCtl::QUIT, &CvarnoDlg::OnQuit);
    button(MainCtl::CHOOSE_INPUT, &CvarnoDlg::OnChooseInputDirectory);
    button(MainCtl::CHOOSE_OUTPUT, &CvarnoDlg::OnChooseOutputDirectory);
    button(MainCtl::DIMENSIONS_BUTTON, &CvarnoDlg::OnResizeDimensions);
    button(MainCtl::START, &CvarnoDlg::OnStartProcessing);
    button(MainCtl::METHOD_BUTTON, &CvarnoDlg::OnResizeMethod);
    button(MainCtl::INFO, &CvarnoDlg::OnInfo);
    button(MainCtl::PREVIEW_TOGGLE, &CvarnoDlg::OnTogglePreview);
    controlAs<CDraggerButton>(MainCtl::SPLITTER)->setParentTarget(target_.get());
    connect(controlAs<QCheckBox>(MainCtl::RECURSIVE), &QCheckBox::clicked, this,
            [this] { OnRecursiveSearchClicked(); });
    // Unticking the box keeps only the colour profile, ticking it keeps all metadata; `job`
    // changes at once, with no separate read at run time.
    connect(controlAs<QCheckBox>(MainCtl::KEEP_METADATA), &QCheckBox::clicked, this,
            [this](bool keep) { job.metadata = keep ? MetadataMode::All : MetadataMode::Profile; });
    // The label beside the box is its text: a click or its mnemonic toggles the box.
    controlAs<QLabel>(MainCtl::RECURSIVE_LABEL)->setBuddy(control(MainCtl::RECURSIVE));
    control(MainCtl::RECURSIVE_LABEL)->installEventFilter(this);
    control(MainCtl::PREVIEW_TOGGLE)->setToolTip(QStringLiteral("Hide the preview"));
    control(MainCtl::SPLITTER)
        ->setToolTip(QStringLiteral("Drag to share the height between list and preview"));
    new CButtonGlyph(control(MainCtl::PREVIEW_TOGGLE), CButtonGlyph::CHEVRON_DOWN);
    new CButtonGlyph(control(MainCtl::SPLITTER), CButtonGlyph::GRIP);
    controlAs<QLabel>(MainCtl::APPEND_LABEL)->setBuddy(control(MainCtl::APPEND_TEXT));
    controlAs<QLabel>(MainCtl::QUALITY_LABEL)->setBuddy(control(MainCtl::QUALITY_EDIT));
    // Both fields are watched for FocusOut in eventFilter, which is where their checks run.
    control(MainCtl::APPEND_TEXT)->installEventFilter(this);
    control(MainCtl::QUALITY_EDIT)->installEventFilter(this);
    OnInitDialog();
}

CvarnoDlg::~CvarnoDlg() {
    // The message target is closed before the workers are joined. The destructor waits on them
    // directly, without the event pumping that stopWorker does.
    target_->close();
    analysisThread.stopAndWait();
    processingThread.stopAndWait();
}

QTreeView* CvarnoDlg::listView() const {
    return controlAs<QTreeView>(MainCtl::IMAGE_LIST);
}
CImagePreview* CvarnoDlg::preview() const {
    return controlAs<CImagePreview>(MainCtl::PREVIEW);
}
CUpDown* CvarnoDlg::qualitySpin() const {
    return controlAs<CUpDown>(MainCtl::QUALITY_SPIN);
}

void CvarnoDlg::OnInitDialog() {
    // Defaults are put into the fields first; loadSettings below overwrites them when a settings
    // file is accepted.
    controlAs<QLineEdit>(MainCtl::QUALITY_EDIT)->setText(QString::number(job.jpegQuality));
    controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->setText(fromPath(job.textToAppend));
    setupLayout();
    controlAs<QLineEdit>(MainCtl::INPUT_DIR)->clear();
    controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->clear();
    // Both folders are emptied so that only loaded settings can set them.
    job.inputDirectory.clear();
    job.outputDirectory.clear();
    controlAs<QCheckBox>(MainCtl::RECURSIVE)->setChecked(true);
    controlAs<QLabel>(MainCtl::IMAGE_COUNT)->clear();
    controlAs<QLabel>(MainCtl::SCAN_MESSAGE)->clear();
    controlAs<QLabel>(MainCtl::DIMENSIONS_TEXT)
        ->setText(QString::fromStdString(job.resize.make_description()));
    controlAs<QLabel>(MainCtl::METHOD_TEXT)
        ->setText(QString::fromStdString(methodDescription(job.method)));
    QFont bold = control(MainCtl::SCAN_MESSAGE)->font();
    bold.setWeight(QFont::Bold);
    control(MainCtl::SCAN_MESSAGE)->setFont(bold);

    // Columns from the list's client width at start; they keep their widths later.
    QTreeView* list = listView();
    // Shares total 0.96 of the width: for a 500-pixel client the columns get 270, 45, 45, 60 and
    // 60, which leaves 20 pixels spare.
    const int w = list->width() - 2 * list->frameWidth();  // its client width
    const double shares[] = {0.54, 0.09, 0.09, 0.12, 0.12};
    for (int c = 0; c < 5; ++c) list->header()->resizeSection(c, int(shares[c] * w));
    // Later the name column takes what the list gains or loses, and a path too long for it
    // loses its middle, not the file name at its end.
    list->setTextElideMode(Qt::ElideMiddle);
    // The viewport's resize events let eventFilter hand any change of width to the name column.
    list->viewport()->installEventFilter(this);

    control(MainCtl::CHOOSE_INPUT)->setFocus();
    CUpDown* spin = qualitySpin();
    spin->setBuddy(controlAs<QLineEdit>(MainCtl::QUALITY_EDIT));
    spin->setRange(MIN_QUALITY, MAX_QUALITY);
    spin->setPos(DEFAULT_QUALITY);
    preview()->setDisplayMode(CImagePreview::FIT_TO_PANE);

    loadSettings();
    // Two spellings of one folder count as the same folder.
    if (!sameDirectory(job.inputDirectory, job.outputDirectory)) {
        rescanImages();
        analysisThread.start(static_cast<CAnalysingOwner*>(this));
    } else {
        controlAs<QLineEdit>(MainCtl::INPUT_DIR)->clear();
        controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->clear();
        job.inputDirectory.clear();
        job.outputDirectory.clear();
    }
    controlAs<QLabel>(MainCtl::DIMENSIONS_TEXT)
        ->setText(QString::fromStdString(job.resize.make_description()));
    controlAs<QLabel>(MainCtl::METHOD_TEXT)
        ->setText(QString::fromStdString(methodDescription(job.method)));
    // Captured last, once the layout and settings are in place, as the base from which
    // OnSplitterMoved measures how much the window has grown.
    initialWindowRect = geometry();
}

LRESULT CvarnoDlg::handleMessage(unsigned message, WPARAM wParam, LPARAM) {
    if (message == platform::WM_IMAGE_ANALYSED) return OnImageAnalysed(wParam);
    // The distance goes through the signed LPARAM, so a negative drag packed into the unsigned
    // WPARAM comes back negative as an int.
    if (message == platform::WM_SPLITTER_MOVED) return OnSplitterMoved(int(LPARAM(wParam)));
    return 0;
}

void CvarnoDlg::setupLayout() {
    // The four numbers after each control are its shares of a change in window size: horizontal
    // move, vertical move, width and height. For example, INPUT_DIR grows in width only,
    // CHOOSE_INPUT moves right and DIMENSIONS_BUTTON moves down.
    layout.create(this, true, 100);
    layout.setEnabled(true);
    const int shares[][5] = {
        {MainCtl::INPUT_DIR, 0, 0, 100, 0},       {MainCtl::OUTPUT_DIR, 0, 0, 100, 0},
        {MainCtl::DIRECTORY_GROUP, 0, 0, 100, 0}, {MainCtl::CHOOSE_INPUT, 100, 0, 0, 0},
        {MainCtl::CHOOSE_OUTPUT, 100, 0, 0, 0},   {MainCtl::APPEND_LABEL, 100, 0, 0, 0},
        {MainCtl::APPEND_TEXT, 100, 0, 0, 0},     {MainCtl::DIMENSIONS_BUTTON, 0, 100, 0, 0},
        {MainCtl::METHOD_BUTTON, 0, 100, 0, 0},   {MainCtl::DIMENSIONS_TEXT, 0, 100, 0, 0},
        {MainCtl::RESIZE_GROUP, 0, 100, 100, 0},  {MainCtl::METHOD_TEXT, 0, 100, 0, 0},
        {MainCtl::QUALITY_LABEL, 0, 100, 0, 0},   {MainCtl::QUALITY_EDIT, 0, 100, 0, 0},
        {MainCtl::QUALITY_SPIN, 0, 100, 0, 0},    {MainCtl::INFO, 0, 100, 0, 0},
        {MainCtl::START, 0, 100, 100, 0},         {MainCtl::QUIT, 100, 100, 0, 0},
        {MainCtl::KEEP_METADATA, 0, 100, 0, 0},
    };
    for (const auto& r : shares) layout.add(control(r[0]), r[1], r[2], r[3], r[4]);
    registerPaneControls(SPLIT_SHARE, 100 - SPLIT_SHARE);
    layout.setMinTrackToCurrent();
    layout.setGripVisible(true);
}

// The list takes listShare of any gain in height, and the controls below it move down by that same
// share. The preview moves down by it too and grows by previewShare. With 100 and 0, as when the
// preview is hidden, the list takes all of the gain.
void CvarnoDlg::registerPaneControls(int listShare, int previewShare) {
    layout.add(control(MainCtl::IMAGE_LIST), 0, 0, 100, listShare);
    layout.add(control(MainCtl::IMAGE_COUNT), 0, listShare, 0, 0);
    layout.add(control(MainCtl::SCAN_MESSAGE), 100, listShare, 0, 0);
    layout.add(control(MainCtl::PREVIEW_TOGGLE), 0, listShare, 0, 0);
    layout.add(control(MainCtl::SPLITTER), 100, listShare, 0, 0);
    layout.add(control(MainCtl::PREVIEW), 0, listShare, 100, previewShare);
}

void CvarnoDlg::offsetControl(QWidget* c, int dx, int dy, int dw, int dh) {
    const QRect g = c->geometry();
    c->setGeometry(g.x() + dx, g.y() + dy, g.width() + dw, g.height() + dh);
}

// A positive d raises the preview's top edge by d and makes it d taller, makes the list d shorter,
// and moves the four controls between them up by d, so the bottom edges stay fixed.
void CvarnoDlg::moveSplitter(int d) {
    if (d == 0) return;
    offsetControl(control(MainCtl::PREVIEW), 0, -d, 0, d);
    offsetControl(control(MainCtl::IMAGE_LIST), 0, 0, 0, -d);
    for (int id :
         {MainCtl::PREVIEW_TOGGLE, MainCtl::SPLITTER, MainCtl::SCAN_MESSAGE, MainCtl::IMAGE_COUNT})
        offsetControl(control(id), 0, -d, 0, 0);
}

LRESULT CvarnoDlg::OnSplitterMoved(int d) {
    const int hl = control(MainCtl::IMAGE_LIST)->height(), hp = control(MainCtl::PREVIEW)->height();
    // Only growth beyond the starting size counts; a window shrunk below its start gives g = 0.
    const int g = std::max(0, height() - initialWindowRect.height());
    // Each pane keeps a minimum that rises with half the growth: for a window 200 pixels taller
    // than at start, the preview keeps at least 120 and the list at least 140.
    const int minPreview = 20 + g / 2, minList = 40 + g / 2;
    // Clamps the drag. With hp = 100, g = 0 and d = -90, the preview would end at 10, below 20, so
    // d becomes -80. With hl = 100 and d = 70, the list would end at 30, below 40, so d becomes
    // 60.
    if (hp + d < minPreview)
        d = minPreview - hp;
    else if (hl - d < minList)
        d = hl - minList;
    moveSplitter(d);
    for (int id : {MainCtl::PREVIEW, MainCtl::IMAGE_LIST, MainCtl::PREVIEW_TOGGLE,
                   MainCtl::SPLITTER, MainCtl::IMAGE_COUNT})
        control(id)->update();
    return 0;
}

void CvarnoDlg::OnTogglePreview() {
    QWidget* list = control(MainCtl::IMAGE_LIST);
    QWidget* pane = control(MainCtl::PREVIEW);
    if (previewShown) {
        // The pane controls leave the layout before they are moved by hand, and are added back
        // below with the shares of the new state.
        for (int id : kPaneControls) layout.remove(control(id));
        pane->hide();
        const QRect L = list->geometry(), P = pane->geometry();
        const int hl = L.height(), hp = P.height();
        // The preview's fraction of the shared height is remembered for showing it again: with hl
        // = 300 and hp = 100 it is 0.25, and the list grows to 400.
        paneRatio = double(hp) / double(hl + hp);
        list->setGeometry(L.x(), L.y(), L.width(), hl + hp);
        for (int id : {MainCtl::PREVIEW_TOGGLE, MainCtl::SPLITTER, MainCtl::SCAN_MESSAGE,
                       MainCtl::IMAGE_COUNT, MainCtl::PREVIEW})
            offsetControl(control(id), 0, hp, 0, 0);
        registerPaneControls(100, 0);
        control(MainCtl::SPLITTER)->setEnabled(false);
        previewShown = false;
        control(MainCtl::PREVIEW_TOGGLE)->setToolTip(QStringLiteral("Show the preview"));
        control(MainCtl::PREVIEW_TOGGLE)
            ->findChild<CButtonGlyph*>()
            ->setShape(CButtonGlyph::CHEVRON_UP);
    } else {
        for (int id : kPaneControls) layout.remove(control(id));
        const QRect L = list->geometry(), P = pane->geometry();
        // Restores the saved fraction of the list's current height: a 400-pixel list with a ratio
        // of 0.25 gives f = 100 and becomes 300 again. If the list was resized while the preview
        // was hidden, f follows the new height.
        const int f = int(L.height() * paneRatio);
        list->setGeometry(L.x(), L.y(), L.width(), L.height() - f);
        for (int id : {MainCtl::PREVIEW_TOGGLE, MainCtl::SPLITTER, MainCtl::SCAN_MESSAGE,
                       MainCtl::IMAGE_COUNT})
            offsetControl(control(id), 0, -f, 0, 0);
        // The pane had been pushed down by its old height when hidden, so moving it up by f puts
        // it back right under the controls.
        pane->setGeometry(P.x(), P.y() - f, P.width(), f);
        registerPaneControls(SPLIT_SHARE, 100 - SPLIT_SHARE);
        pane->show();
        control(MainCtl::SPLITTER)->setEnabled(true);
        previewShown = true;
        control(MainCtl::PREVIEW_TOGGLE)->setToolTip(QStringLiteral("Hide the preview"));
        control(MainCtl::PREVIEW_TOGGLE)
            ->findChild<CButtonGlyph*>()
            ->setShape(CButtonGlyph::CHEVRON_DOWN);
    }
    control(MainCtl::IMAGE_COUNT)->update();
}

void CvarnoDlg::stopWorker(CMyThread& thread) {
    // Posted messages, paints and a worker's message box are handled while we wait;
    // the user's input is not, so no handler runs twice.
    thread.stopAndWait([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

int CvarnoDlg::runModal(QDialog& dialog) {
    // The processing dialog counts the images of the run for its bar's text.
    if (auto* progress = qobject_cast<CProcessDlg*>(&dialog)) progress->setImageCount(int(images.size()));
    // The hook used by tests shows the dialog modally without blocking, lets the test act on it,
    // then enters exec only if the dialog is still open. If the test already closed it, its stored
    // result is returned.
    if (beforeModal) {
        dialog.setModal(true);
        dialog.show();
        beforeModal(dialog);
        if (dialog.isVisible()) return dialog.exec();
        return dialog.result();
    }
    return dialog.exec();
}

void CvarnoDlg::rescanImages() {
    // The model and the preview are emptied before `images` is replaced, so no row or preview
    // refers to an entry that is gone.
    model_->setRows({});
    images.clear();
    preview()->clear();  // no row is selected in the new list
    controlAs<QLabel>(MainCtl::SCAN_MESSAGE)->setText(QString::fromLatin1(SCANNING_TEXT));
    // The scan below runs on the GUI thread and blocks the event loop, so the label is painted
    // now, not when the loop next runs.
    controlAs<QLabel>(MainCtl::SCAN_MESSAGE)->repaint();
    std::vector<CScanProblem> unreadable;
    // The folder identities seen in this scan are kept in `inputFolders_` for the
    // output-inside-input check when a run starts.
    images = scanImages(job.inputDirectory, controlAs<QCheckBox>(MainCtl::RECURSIVE)->isChecked(),
                        &unreadable, &inputFolders_);
    std::vector<QString> paths, tips;
    paths.reserve(images.size());
    tips.reserve(images.size());
    for (const CImageFile& image : images) {
        paths.push_back(fromPath(image.relativePath));
        tips.push_back(fromPath(image.fullPath));
    }
    model_->setRows(std::move(paths), std::move(tips));
    controlAs<QLabel>(MainCtl::SCAN_MESSAGE)->clear();
    controlAs<QLabel>(MainCtl::IMAGE_COUNT)
        ->setText(QString::fromStdString(imageCountText(images.size())));
    if (!unreadable.empty()) {
        // A folder left out must not pass for an empty one.
        const std::string count = std::to_string(unreadable.size());
        controlAs<QLabel>(MainCtl::SCAN_MESSAGE)
            ->setText(QString::fromStdString(
                count + (unreadable.size() == 1 ? " folder" : " folders") + " could not be read"));
        platform::messageBox("These folders could not be read; their images are not listed:\n" +
                             unreadableFoldersText(unreadable));
    }
}

void CvarnoDlg::OnChooseInputDirectory() {
    // Both fields are read first: the user may have typed a folder by hand, and the sameness check
    // must compare against what is shown.
    job.inputDirectory = toPath(controlAs<QLineEdit>(MainCtl::INPUT_DIR)->text());
    job.outputDirectory = toPath(controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->text());
    CFolderDialog chooser("Select the image directory to resample : ", job.inputDirectory, this);
    if (chooser.DoModal() != IDOK) return;
    job.inputDirectory = chooser.selectedPath;
    // The same folder under another spelling (a link, a trailing '/') counts as the same.
    if (sameDirectory(job.inputDirectory, job.outputDirectory)) {
        platform::messageBox(SAME_INPUT_TEXT);
        controlAs<QLineEdit>(MainCtl::INPUT_DIR)->clear();
        job.inputDirectory.clear();
        return;
    }
    controlAs<QLineEdit>(MainCtl::INPUT_DIR)->setText(fromPath(job.inputDirectory));
    // The worker reads `images` through imageList, so it is stopped before rescanImages replaces
    // that vector, and started again for the new list.
    stopWorker(analysisThread);
    rescanImages();
    analysisThread.start(static_cast<CAnalysingOwner*>(this));
}

void CvarnoDlg::OnChooseOutputDirectory() {
    job.inputDirectory = toPath(controlAs<QLineEdit>(MainCtl::INPUT_DIR)->text());
    job.outputDirectory = toPath(controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->text());
    CFolderDialog chooser("Select the image directory to store rsulting images : ", job.outputDirectory, this);
    if (chooser.DoModal() != IDOK) return;
    job.outputDirectory = chooser.selectedPath;
    // A clash leaves the output empty, and the field is cleared by the setText below; the input
    // keeps its value and its scan.
    if (sameDirectory(job.outputDirectory, job.inputDirectory)) {
        platform::messageBox(SAME_OUTPUT_TEXT);
        job.outputDirectory.clear();
    }
    controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->setText(fromPath(job.outputDirectory));
}

void CvarnoDlg::OnRecursiveSearchClicked() {
    stopWorker(analysisThread);
    rescanImages();
    analysisThread.start(static_cast<CAnalysingOwner*>(this));
}

void CvarnoDlg::OnAppendTextKillFocus() {
    auto* edit = controlAs<QLineEdit>(MainCtl::APPEND_TEXT);
    const std::string text = toPath(edit->text());
    // An empty field is accepted. Otherwise the message box would take the focus, and
    // `checkingField_` keeps that focus change from running this check a second time.
    if (text.empty() || isValidAppendText(text)) return;
    checkingField_ = true;
    platform::messageBox(APPEND_TEXT_RULE);
    edit->clear();
    checkingField_ = false;
}

void CvarnoDlg::OnJpegQualityKillFocus() {
    CUpDown* spin = qualitySpin();
    // When the buddy text is invalid, the error flag in the high 16 bits makes the value at least
    // 65536, so it falls into the upper branch and the field is set to MAX_QUALITY. For example,
    // text "abc" with position 80 gives 65616.
    job.jpegQuality = spin->getPos32();
    checkingField_ = true;
    if (job.jpegQuality < MIN_QUALITY) {
        platform::messageBox(QUALITY_TEXT);
        spin->setPos(MIN_QUALITY);
        job.jpegQuality = MIN_QUALITY;
    }
    if (job.jpegQuality > MAX_QUALITY) {
        platform::messageBox(QUALITY_TEXT);
        spin->setPos(MAX_QUALITY);
        job.jpegQuality = MAX_QUALITY;
    }
    checkingField_ = false;
}

bool CvarnoDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control(MainCtl::RECURSIVE_LABEL) &&
        event->type() == QEvent::MouseButtonRelease) {
        // The label is the check box's text: a click on it toggles the box.
        auto* box = controlAs<QCheckBox>(MainCtl::RECURSIVE);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && box->isEnabled() &&
            control(MainCtl::RECURSIVE_LABEL)->rect().contains(mouse->position().toPoint()))
            box->click();
        // The release is consumed whether or not it toggled the box; the toggle only happens for a
        // left click inside the label while the box is enabled.
        return true;
    }
    if (watched == listView()->viewport() && event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        const int dw = resize->size().width() - resize->oldSize().width();
        // An old width of 0 marks the first layout, which keeps the column widths set in
        // OnInitDialog. Later, a viewport 40 pixels narrower takes 40 from the name column, which
        // never goes below 60.
        if (resize->oldSize().width() > 0 && dw != 0) {
            QHeaderView* header = listView()->header();
            header->resizeSection(0, std::max(header->sectionSize(0) + dw, 60));
        }
    }
    // The checks stop once the window is ending, and while a check's own message box is taking the
    // focus.
    if (event->type() == QEvent::FocusOut && !ending_ && !checkingField_) {
        if (watched == control(MainCtl::APPEND_TEXT)) OnAppendTextKillFocus();
        if (watched == control(MainCtl::QUALITY_EDIT)) OnJpegQualityKillFocus();
    }
    return CTemplateDialog::eventFilter(watched, event);
}

void CvarnoDlg::OnResizeDimensions() {
    CSizeOptionsDlg dialog(this);
    dialog.setData(job.resize);
    dialog.setShrinkOnly(job.shrinkOnly);
    // job is left unchanged when the dialog is cancelled.
    if (runModal(dialog) != QDialog::Accepted) return;
    job.resize = dialog.getData();
    job.shrinkOnly = dialog.shrinkOnly();
    controlAs<QLabel>(MainCtl::DIMENSIONS_TEXT)
        ->setText(QString::fromStdString(job.resize.make_description()));
    recomputeNewSizes();
}

void CvarnoDlg::recomputeNewSizes() {
    // New sizes are derived from the analysed dimensions, so while the worker runs they are
    // recomputed later instead of from partial data.
    if (analysisThread.isRunning()) {
        // The worker is still filling in dimensions: try again every 100 ms.
        if (recomputeTimer) killTimer(recomputeTimer);
        recomputeTimer = startTimer(100);
        // startTimer returns 0 when no timer could be made, and no recomputation is then
        // scheduled.
        if (recomputeTimer == 0) platform::messageBox("Unable to obtain timer");
        return;
    }
    for (CImageFile& image : images) {
        // Rows not yet analysed have no dimensions to work from and keep their empty columns.
        if (!image.analysed) continue;
        // What will be written: from the size as displayed, never enlarged when asked.
        const CImageSize size = newSizeFor(job, shownSize(job, image.width, image.height, image.orientation));
        image.newWidth = size.width;
        image.newHeight = size.height;
        model_->setCell(image.listIndex, 3, QString::number(size.width));
        model_->setCell(image.listIndex, 4, QString::number(size.height));
    }
}

void CvarnoDlg::timerEvent(QTimerEvent* event) {
    // The timer keeps firing every 100 ms until the worker has stopped; it is then killed and the
    // sizes are recomputed once.
    if (event->timerId() == recomputeTimer && recomputeTimer != 0) {
        if (!analysisThread.isRunning()) {
            killTimer(recomputeTimer);
            recomputeTimer = 0;
            recomputeNewSizes();
        }
        return;
    }
    CTemplateDialog::timerEvent(event);
}

LRESULT CvarnoDlg::OnImageAnalysed(WPARAM row) {
    // A message posted for an earlier list can arrive after a rescan has shrunk `images`; rows
    // past the end are ignored.
    if (row >= images.size()) return 0;
    const CImageFile& image = images[row];
    // The size as the photo is displayed (its EXIF orientation applied).
    const CImageSize shown = shownSize(job, image.width, image.height, image.orientation);
    model_->setCell(int(row), 1, QString::number(shown.width));
    model_->setCell(int(row), 2, QString::number(shown.height));
    // No new size is shown until a geometry has been chosen.
    if (job.resize.type != CResizeObj::UNDEFINED) {
        const CImageSize size = newSizeFor(job, shown);
        model_->setCell(int(row), 3, QString::number(size.width));
        model_->setCell(int(row), 4, QString::number(size.height));
    }
    return 0;
}

void CvarnoDlg::OnImageListItemChanged(int row) {
    // Rows outside `images` are ignored.
    if (row < 0 || size_t(row) >= images.size()) return;
    // A photo of many megapixels takes a while to decode: the window stays responsive.
    preview()->loadImageFile(images[size_t(row)].fullPath);
}

void CvarnoDlg::OnResizeMethod() {
    CMethodsDlg dialog(this);
    dialog.setMethod(job.method);
    dialog.images = images;
    dialog.resize = job.resize;
    dialog.upright = job.applyOrientation;
    const QModelIndexList selected = listView()->selectionModel()->selectedRows();
    // The dialog starts on the first selected row, if any row is selected.
    if (!selected.isEmpty()) dialog.setStartIndex(selected.first().row());
    const bool wasRunning = analysisThread.isRunning();
    // The analysis worker is paused while the dialog is open, and started again afterwards only if
    // it had been running.
    if (wasRunning) stopWorker(analysisThread);
    if (runModal(dialog) == QDialog::Accepted) {
        job.method = dialog.getMethod();
        controlAs<QLabel>(MainCtl::METHOD_TEXT)
            ->setText(QString::fromStdString(methodDescription(job.method)));
    }
    if (wasRunning) analysisThread.start(static_cast<CAnalysingOwner*>(this));
}

void CvarnoDlg::OnInfo() {
    CInfoDlg dialog(this);
    runModal(dialog);
}

void CvarnoDlg::OnStartProcessing() {
    job.inputDirectory = toPath(controlAs<QLineEdit>(MainCtl::INPUT_DIR)->text());
    job.outputDirectory = toPath(controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->text());
    // Each check returns as soon as one fails, after its message box; the checks run in order, so
    // only the first problem is reported.
    if (job.inputDirectory.empty()) return platform::messageBox(NO_INPUT_TEXT);
    if (job.outputDirectory.empty()) return platform::messageBox(NO_OUTPUT_TEXT);
    if (images.empty()) return platform::messageBox(NO_IMAGE_TEXT);
    if (job.resize.type == CResizeObj::UNDEFINED) return platform::messageBox(NO_GEOMETRY_TEXT);
    // A quality field left invalid gets the same correction as when it loses the focus,
    // so that the encoder never receives a value outside 1 to 100.
    OnJpegQualityKillFocus();
    // The append field may still hold the focus (a mnemonic starts the run): check it here
    // too, so no text that could climb out of the output folder reaches the run.
    const qsizetype before = controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->text().size();
    OnAppendTextKillFocus();
    // OnAppendTextKillFocus clears a rejected text, so a change in length means the text was
    // refused and the run does not start. An empty field keeps its length of 0 and passes.
    if (controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->text().size() != before) return;
    job.textToAppend = toPath(controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->text());
    // Inside the input tree also through a link or a bind mount that the scan followed.
    if (controlAs<QCheckBox>(MainCtl::RECURSIVE)->isChecked() &&
        (directoryWithin(job.outputDirectory, job.inputDirectory) ||
         outputInsideInput(job, &inputFolders_)) &&
        !platform::askYesNo(OUTPUT_INSIDE_INPUT_QUESTION))
        return;

    // Outcomes left from an earlier run are dropped, so the report covers only this run.
    outcomes_.take();
    CProcessDlg dialog(this);
    dialog.setMethodText(methodDescription(job.method));
    // The progress window's message target is published to the worker only once the dialog is
    // shown. It is atomic because the processing thread reads it through processingWindow.
    dialog.onShown = [this, &dialog] { processWindow_ = dialog.messageTarget(); };
    processDialog_ = &dialog;
    // The worker starts before the modal loop, so the dialog opens on a run already under way.
    processingThread.start(static_cast<CProcessingOwner*>(this));
    runModal(dialog);
    // The closed dialog's window stays reachable until the run has ended: a run that
    // takes it late gets a window that no longer answers, and ends at its next check.
    stopWorker(processingThread);
    processWindow_ = nullptr;
    processDialog_ = nullptr;
    // The outcomes are read only after the worker has stopped, so the list is complete.
    reportNotWritten(outcomes_.take());
}

void CvarnoDlg::COutcomeList::imageDone(const CImageOutcome& outcome) {
    // imageDone is called on the processing thread while the GUI thread may call take, so both
    // hold the mutex.
    std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
}

std::vector<CImageOutcome> CvarnoDlg::COutcomeList::take() {
    std::lock_guard lock(mutex_);
    // Hands over the whole list and leaves an empty one, so each outcome is reported once.
    return std::exchange(outcomes_, {});
}

void CvarnoDlg::reportNotWritten(const std::vector<CImageOutcome>& outcomes) {
    const std::string text = notWrittenSummary(outcomes, images);
    // An empty summary means every image was written, and no box is shown.
    if (!text.empty()) platform::messageBox(text);
}

bool CvarnoDlg::readQualityFromEdit() {
    bool ok = false;
    // Surrounding spaces are ignored, so " 85 " reads as 85. Empty or non-numeric text fails, and
    // `job` is left unchanged.
    const int value = controlAs<QLineEdit>(MainCtl::QUALITY_EDIT)->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::messageBox("Please enter an integer.");
        control(MainCtl::QUALITY_EDIT)->setFocus();
        return false;
    }
    job.jpegQuality = value;
    // The append text is taken along with the quality, as part of the same exchange of fields into
    // `job`.
    job.textToAppend = toPath(controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->text());
    return true;
}

void CvarnoDlg::loadSettings() {
    CStoredSettings stored;
    // The load starts from the current job. If it fails, `job` and the controls keep their values
    // and only the notice is shown.
    stored.job = job;
    CSettingsLoad report;
    const bool loaded = ::loadSettings(stored, &report);
    // One box at start-up: why the file was refused, or which values were reset.
    const std::string notice = settingsLoadNotice(report);
    if (!loaded) {
        if (!notice.empty()) platform::messageBox(notice);
        return;
    }
    job = stored.job;
    preview()->setUpright(job.applyOrientation);
    controlAs<QLineEdit>(MainCtl::INPUT_DIR)->setText(fromPath(job.inputDirectory));
    controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->setText(fromPath(job.outputDirectory));
    controlAs<QCheckBox>(MainCtl::RECURSIVE)->setChecked(stored.recursiveCheck != 0);
    controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->setText(fromPath(job.textToAppend));
    // Only the low 16 bits are kept, the position part of a value read from the spin, so a stored
    // error flag is not passed to setPos.
    qualitySpin()->setPos(job.jpegQuality & 0xFFFF);
    controlAs<QLabel>(MainCtl::METHOD_TEXT)
        ->setText(QString::fromStdString(methodDescription(job.method)));
    controlAs<QCheckBox>(MainCtl::KEEP_METADATA)->setChecked(job.metadata == MetadataMode::All);
    if (!notice.empty()) platform::messageBox(notice);
}

void CvarnoDlg::saveSettings() {
    // When the text is not an integer, the quality saved is the one `job` already held.
    readQualityFromEdit();  // its outcome does not stop the save
    job.inputDirectory = toPath(controlAs<QLineEdit>(MainCtl::INPUT_DIR)->text());
    job.outputDirectory = toPath(controlAs<QLineEdit>(MainCtl::OUTPUT_DIR)->text());
    job.textToAppend = toPath(controlAs<QLineEdit>(MainCtl::APPEND_TEXT)->text());
    CStoredSettings stored;
    stored.job = job;
    stored.recursiveCheck = controlAs<QCheckBox>(MainCtl::RECURSIVE)->isChecked() ? 1 : 0;
    ::saveSettings(stored);
}

void CvarnoDlg::stopBothAndEnd(bool save) {
    stopWorker(analysisThread);
    stopWorker(processingThread);
    if (save) saveSettings();
    // The workers are stopped and the settings saved before this check. If the quality is not an
    // integer, the window stays open with the focus on that field.
    if (!readQualityFromEdit()) return;
    // Set before done, so that FocusOut checks and closeEvent no longer act while the window is
    // going away.
    ending_ = true;
    target_->close();
    done(QDialog::Accepted);
}

// Quit saves the settings; a close or reject goes through OnCancel, which does not.
void CvarnoDlg::OnQuit() { stopBothAndEnd(true); }

void CvarnoDlg::OnCancel() { stopBothAndEnd(false); }

void CvarnoDlg::closeEvent(QCloseEvent* event) {
    // The close is always refused here; the window ends only through done in stopBothAndEnd, once
    // the workers have stopped.
    event->ignore();
    if (!ending_) OnCancel();
}

void CvarnoDlg::keyPressEvent(QKeyEvent* event) {
    // Neither Escape nor Enter closes the main window.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: event->accept(); return;
        default: CTemplateDialog::keyPressEvent(event);
    }
}
