// quorvex: the window.
#include <FreeImage.h>

#include <QApplication>

#include "platform/memory.h"
#include "platform/message_box.h"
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
    FreeImage_DeInitialise();
    return 0;
}
