// The fixture of the real-X11 smoke test and of scripts/screenshots.
//   qv-x11-fixture make DIR   a small tree of photos below DIR/Pictures, an empty DIR/Resized, and
//                             the hive DIR/config/quorvex/user.reg naming both, with a
//                             geometry (50 %), the bicubic method and quality 85.
//   qv-x11-fixture check DIR  the hive after the window was left with Quit: exit status 0
//                             when it holds what the session set.
#include <FreeImage.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/bitmap.h"
#include "core/settings_store.h"
#include "platform/registry_hive.h"

namespace {

// A landscape: sky, a sun, two mountain ridges and a lake; seed moves things about.
void writePhoto(const std::string& path, int width, int height, int seed) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const BitmapPtr owner(FreeImage_Allocate(width, height, 24));
    FIBITMAP* bmp = owner.get();
    const double sunX = width * (0.2 + 0.12 * (seed % 5)), sunY = height * 0.25, sunR = height * 0.08;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // FreeImage rows are bottom-up
        BYTE* line = FreeImage_GetScanLine(bmp, row);
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            const double ridge1 = 0.45 + 0.08 * std::sin(fx * 9 + seed) + 0.04 * std::sin(fx * 23 + 2 * seed);
            const double ridge2 = 0.58 + 0.05 * std::sin(fx * 5 + 3 * seed) + 0.02 * std::sin(fx * 41);
            double r, g, b;
            if (fy > 0.72) {  // lake
                r = 40 + 30 * fy;
                g = 90 + 40 * std::sin(fx * 60 + fy * 200) * 0.2 + 30 * fy;
                b = 140 + 40 * fy;
            } else if (fy > ridge2) {
                r = 60 + 40 * fy, g = 100 + 30 * fy, b = 50;
            } else if (fy > ridge1) {
                r = 110 - 40 * fy, g = 110 - 30 * fy, b = 130 - 20 * fy;
            } else {
                const double d = std::hypot(x - sunX, y - sunY);
                r = 120 + 120 * fy + (d < sunR ? 255 : 9000 / (d + 60));
                g = 170 + 70 * fy + (d < sunR ? 230 : 6000 / (d + 60));
                b = 235 - 30 * fy;
            }
            line[FI_RGBA_RED + 3 * x] = BYTE(std::min(255.0, std::max(0.0, r)));
            line[FI_RGBA_GREEN + 3 * x] = BYTE(std::min(255.0, std::max(0.0, g)));
            line[FI_RGBA_BLUE + 3 * x] = BYTE(std::min(255.0, std::max(0.0, b)));
        }
    }
    FreeImage_Save(FIF_JPEG, bmp, path.c_str(), 90);
}

int make(const std::string& dir) {
    const std::string photos = dir + "/Pictures";
    const std::string deep = photos + "/Holiday in the Mountains with the Whole Family 2024/Day 03 - Hiking to the Lake";
    int seed = 0;
    for (int i = 1; i <= 3; ++i) writePhoto(photos + "/Portraits/IMG_00" + std::to_string(i) + ".jpg", 800, 600, ++seed);
    // Large enough that the run lasts a moment and its dialog can be seen.
    for (int i = 10; i < 22; ++i)
        writePhoto(deep + "/IMG_20240703_00" + std::to_string(i) + ".jpg", 3000, 2000, ++seed);
    std::filesystem::create_directories(dir + "/Resized");
    platform::setUserHivePath(dir + "/config/quorvex/user.reg");
    CStoredSettings s;
    s.job.inputDirectory = photos;
    s.job.outputDirectory = dir + "/Resized";
    s.job.jpegQuality = 85;
    s.job.method = 4;
    s.job.resize.setIsoRatio(0.5);
    s.recursiveCheck = 1;
    saveSettings(s);
    return 0;
}

int check(const std::string& dir) {
    platform::setUserHivePath(dir + "/config/quorvex/user.reg");
    CStoredSettings s;
    if (!loadSettings(s)) {
        std::fprintf(stderr, "the hive cannot be read\n");
        return 1;
    }
    const bool ok = s.job.inputDirectory == dir + "/Pictures" && s.job.outputDirectory == dir + "/Resized" &&
                    s.job.jpegQuality == 85 && s.job.method == 4 && s.job.textToAppend == "_web";
    if (!ok)
        std::fprintf(stderr, "the hive holds input '%s', output '%s', quality %d, method %d, text '%s'\n",
                     s.job.inputDirectory.c_str(), s.job.outputDirectory.c_str(), s.job.jpegQuality, s.job.method,
                     s.job.textToAppend.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv-x11-fixture make|check DIR\n");
        return 2;
    }
    const std::string command = argv[1], dir = std::filesystem::weakly_canonical(argv[2]).string();
    FreeImage_Initialise(FALSE);
    const int status = command == "make" ? make(dir) : command == "check" ? check(dir) : 2;
    FreeImage_DeInitialise();
    return status;
}
