// Build tool: writes the application icon, drawn as XPM, as a square PNG of the given size
// for the hicolor icon theme. Pixels are repeated, not blended, so the artwork stays sharp.
//   qv_icon_png SIZE OUTPUT.png
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "res/quorvex.xpm"

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size <= 0) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QImage art(quorvex_xpm);
    if (art.isNull()) return 1;
    const QImage icon = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
