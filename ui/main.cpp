// quorvex: the window.
#include <FreeImage.h>

#include <QApplication>

#include "platform/memory.h"
#include "platform/message_box.h"
#include "ui/latest_work.h"
#include "ui/varno_dlg.h"
#include "ui/widget_messages.h"

int main(int argc, char** argv) {
    platform::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(APPLICATION_NAME);
    CQtMessageBoxSink boxes;
    platform::ScopedMessageBoxSink scope(boxes);
    FreeImage_Initialise(FALSE);
    {
        CvarnoDlg dialog;
        dialog.exec();
    }
    // A preview worker still decoding is abandoned, not waited for: the library stays up
    // for it until the process ends.
    if (CLatestWork::runningWorkers() == 0) FreeImage_DeInitialise();
    return 0;
}
