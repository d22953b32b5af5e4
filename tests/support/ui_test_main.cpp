// Entry point of the window tests: Qt's offscreen platform unless another is chosen,
// FreeImage initialised once.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvex");
    FreeImage_Initialise(FALSE);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return status;
}
