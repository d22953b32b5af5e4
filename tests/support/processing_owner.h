// A processing run's owner for tests: the list, the settings and the window to send to.
#pragma once

#include <vector>

#include "core/processing_thread.h"

class TestProcessingOwner : public CProcessingOwner {
public:
    const std::vector<CImageFile>& imageList() const override { return images; }
    const CJobSettings& jobSettings() const override { return settings; }
    platform::MessageTarget* processingWindow() const override { return window; }

    std::vector<CImageFile> images;
    CJobSettings settings;
    platform::MessageTarget* window = nullptr;
};
