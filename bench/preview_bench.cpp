// How long the window's event loop is kept waiting while a preview is made: the longest
// gap between the ticks of a 1 ms timer, from the user's action until the picture is
// painted. Two cases: selecting a 24 MP photo in the main window's list (decoding and
// conversion for painting) and a 300 % preview in the Methods dialog (a 12 MP photo
// resampled to 12000 x 9000 with bicubic). For comparison, the same work done in line on
// the user-interface thread, as the window did before it moved to a worker.
//   quorvex-preview-bench [ROUNDS]
#include <FreeImage.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/bitmap.h"
#include "platform/memory.h"
#include "resample/methods.h"
#include "ui/bitmap_draw.h"
#include "ui/image_preview.h"
#include "ui/methods_dlg.h"

namespace {

void writePhoto(const std::string& path, int width, int height) {
    const BitmapPtr bmp(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bmp.get(), y);
        for (int x = 0; x < width; ++x) {
            line[3 * x] = BYTE((x / 7 + y / 5) & 255);
            line[3 * x + 1] = BYTE((x * y / 4096) & 255);
            line[3 * x + 2] = BYTE((y / 3) & 255);
        }
    }
    FreeImage_Save(FIF_JPEG, bmp.get(), path.c_str(), 90);
}

struct Outcome {
    qint64 longestWaitMs;  // the longest gap between ticks, less the tick interval
    qint64 totalMs;        // from the action to the picture
};

// Runs action from the event loop, then keeps the loop going until done() holds and a
// last round of paints has been made; meanwhile a 1 ms timer measures the gaps.
Outcome measure(const std::function<void()>& action, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0, started = 0, finished = -1;
    bool acted = false;
    QEventLoop loop;  // sleeps between events, as the window's own loop does
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000000;
        if (now > 50) worst = std::max(worst, now - last - 1);  // once the ticker has settled
        last = now;
        if (acted && finished < 0 && done()) finished = now;
        if (finished >= 0 && now > finished + 50) loop.quit();  // the paints of the result, and a margin
    });
    ticker.start(1);
    QTimer::singleShot(60, [&] {
        started = clock.elapsed();
        action();
        acted = true;
    });
    loop.exec();
    return {worst, finished - started};
}

void report(const char* what, const std::vector<Outcome>& runs) {
    std::vector<qint64> waits, totals;
    for (const Outcome& o : runs) {
        waits.push_back(o.longestWaitMs);
        totals.push_back(o.totalMs);
    }
    std::sort(waits.begin(), waits.end());
    std::sort(totals.begin(), totals.end());
    std::printf("%-58s longest wait %5lld ms (max %5lld)   picture after %5lld ms\n", what,
                static_cast<long long>(waits[waits.size() / 2]), static_cast<long long>(waits.back()),
                static_cast<long long>(totals[totals.size() / 2]));
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const std::string dir = std::filesystem::temp_directory_path() / "quorvex-preview-bench";
    std::filesystem::create_directories(dir);
    const std::string big = dir + "/24mp.jpg", twelve = dir + "/12mp.jpg";
    if (!std::filesystem::exists(big)) writePhoto(big, 6000, 4000);
    if (!std::filesystem::exists(twelve)) writePhoto(twelve, 4000, 3000);
    std::printf("rounds: %d; medians of the rounds\n", rounds);

    {
        CImagePreview pane;
        pane.resize(580, 190);  // the main window's pane at its start-up size
        pane.setDisplayMode(CImagePreview::FIT_TO_PANE);
        pane.show();
        std::vector<Outcome> worker, inLine;
        for (int r = 0; r < rounds; ++r) {
            pane.clear();
            worker.push_back(measure([&] { pane.loadImageFile(big); }, [&] { return !pane.loading(); }));
            pane.clear();
            inLine.push_back(measure(
                [&] {
                    pane.setImageFile(big);
                    pane.repaint();  // the conversion for painting, as the first paint does it
                },
                [] { return true; }));
        }
        report("main list, select a 24 MP row: on a worker", worker);
        report("main list, select a 24 MP row: in line (before)", inLine);
    }
    {
        CMethodsDlg dialog;
        CImageFile image;
        image.setPaths(dir, "12mp.jpg", dir);
        dialog.images = {image};
        dialog.resize.setIsoRatio(3.0);
        dialog.setMethod(4);
        dialog.show();
        measure([] {}, [&] { return !dialog.computing(); });
        auto* box = dialog.findChild<QCheckBox*>();
        std::vector<Outcome> worker, inLine;
        for (int r = 0; r < rounds; ++r) {
            worker.push_back(measure([&] { box->click(); }, [&] { return !dialog.computing(); }));
            box->click();  // back to the unresampled image
            inLine.push_back(measure(
                [&] {
                    const BitmapPtr out(resampleWithMethod(*dialog.loadedImage, 12000, 9000, 4));
                    const QImage whole = toQImage(out.get());  // the former paint converted it all
                },
                [] { return true; }));
        }
        report("Methods, 300 % preview (12000 x 9000, bicubic): on a worker", worker);
        report("Methods, 300 % preview: in line (before)", inLine);
    }
    FreeImage_DeInitialise();
    return 0;
}
