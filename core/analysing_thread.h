// The background worker that fills in each listed image's width and height from its
// JPEG header and tells the window with WM_IMAGE_ANALYSED (wParam = row).
#pragma once

#include <vector>

#include "core/image_file.h"
#include "core/my_thread.h"
#include "platform/messages.h"

// What the worker sees of the window that started it. The list is not resized or
// replaced while the worker runs.
class CAnalysingOwner {
public:
    virtual ~CAnalysingOwner() = default;
    virtual std::vector<CImageFile>& imageList() = 0;
    virtual platform::MessageTarget* ownerWindow() = 0;
};

class CAnalysingThread : public CMyThread {
public:
    ~CAnalysingThread() override { finish(); }
    void start(CAnalysingOwner* owner) { CMyThread::start(owner); }

    // Returns 0 at the end of the list or on a stop; 10 when there is no owner.
    int run() override;

    static constexpr int NO_OWNER = 10;
};
