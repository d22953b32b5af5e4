// The main window with a list of 20,000 images: time to scan and fill the list, time
// for the analysis to read every header, and how long the window's event loop is kept
// waiting meanwhile (the longest gap between 5 ms timer ticks), with scrolling and
// selection going on.
//   quorvex-list-bench [COUNT]
// And the window's own batch run over a folder of photos (fit 1024x768, bicubic sharp,
// quality 80), timed from the click on Start processing until the run has ended: the
// same loop as quorvex-batch's.
//   quorvex-list-bench --run DIR
#include <FreeImage.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/bitmap.h"
#include "core/settings_store.h"
#include "platform/memory.h"
#include "platform/registry_hive.h"
#include "ui/image_list_model.h"
#include "ui/varno_dlg.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    if (argc > 2 && std::string(argv[1]) == "--run") {
        const std::string out = std::filesystem::temp_directory_path() / "quorvex-run-bench";
        std::filesystem::remove_all(out);
        platform::setUserHivePath(out + ".reg");
        CStoredSettings stored;
        stored.job.inputDirectory = argv[2];
        stored.job.outputDirectory = out;
        stored.job.jpegQuality = 80;
        stored.job.method = 5;
        stored.job.resize.setIsoStd(3);
        saveSettings(stored);
        CvarnoDlg window;
        window.show();
        QApplication::processEvents();
        QElapsedTimer run;
        run.start();
        window.OnStartProcessing();  // returns once the processing dialog has closed
        std::printf("the window's run: %zu images in %.2f s\n", window.images.size(), run.elapsed() / 1000.0);
        window.OnCancel();
        platform::setUserHivePath("");
        std::filesystem::remove_all(out);
        std::filesystem::remove(out + ".reg");
        FreeImage_DeInitialise();
        return 0;
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;

    // A tree of small real JPEG files: one encoded image, written many times.
    const std::string root = std::filesystem::temp_directory_path() / "quorvex-list-bench";
    std::filesystem::remove_all(root);
    FreeImage_Save(FIF_JPEG, BitmapPtr(FreeImage_Allocate(64, 48, 24)).get(), (root + ".jpg").c_str(), 80);
    std::ifstream src(root + ".jpg", std::ios::binary);
    std::stringstream bytes;
    bytes << src.rdbuf();
    for (int i = 0; i < count; ++i) {
        const std::string dir = root + "/in/d" + std::to_string(i / 200);
        if (i % 200 == 0) std::filesystem::create_directories(dir);
        std::ofstream(dir + "/img" + std::to_string(i) + ".jpg", std::ios::binary) << bytes.str();
    }
    platform::setUserHivePath(root + "/user.reg");
    CStoredSettings stored;
    stored.job.inputDirectory = root + "/in";
    stored.job.outputDirectory = root + "/out";
    stored.job.resize.setIsoStd(3);
    saveSettings(stored);

    QElapsedTimer clock;
    clock.start();
    CvarnoDlg window;
    window.show();
    QApplication::processEvents();
    const qint64 filled = clock.elapsed();

    qint64 lastTick = clock.elapsed(), worstGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstGap = std::max(worstGap, now - lastTick);
        lastTick = now;
        // Meanwhile the person scrolls and selects rows.
        QTreeView* list = window.listView();
        list->verticalScrollBar()->setValue(int(now * 37) % std::max(1, list->verticalScrollBar()->maximum()));
        list->setCurrentIndex(window.listModel()->index(int(now) % count, 0));
    });
    ticker.start(5);
    while (window.analysisThread.isRunning()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    const qint64 analysed = clock.elapsed();
    ticker.stop();

    int filledRows = 0;
    for (int r = 0; r < count; ++r) filledRows += window.listModel()->cell(r, 1) == "64";
    std::printf("%d images: list scanned and filled in %lld ms; every header read and shown after %lld ms "
                "(%d rows filled); longest wait of the event loop meanwhile %lld ms\n",
                count, static_cast<long long>(filled), static_cast<long long>(analysed), filledRows,
                static_cast<long long>(worstGap));
    window.OnCancel();
    platform::setUserHivePath("");
    std::filesystem::remove_all(root);
    std::filesystem::remove(root + ".jpg");
    FreeImage_DeInitialise();
    return 0;
}
