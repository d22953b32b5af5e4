// The share arithmetic of the layout manager, with no window system in it: each
// registered control moves and grows by fixed shares (in units of 1/maxPart) of the
// change of the client size. The layout is incremental: every change is applied to the
// controls' present rectangles, and the fractions of a pixel are carried over in
// remainders, so a control with share 50 grows by 1, 2, 1 pixels for three 3-pixel steps.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct LayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct CRPItemState {
    std::uintptr_t hwnd = 0;  // the control
    int remLeft = 0, remTop = 0, remWidth = 0, remHeight = 0;
    int partLeft = 0, partTop = 0, partWidth = 0, partHeight = 0;
};

class CResizeLayout {
public:
    explicit CResizeLayout(int maxPart = 100) : maxPart(maxPart) {}

    // False for a share below 0 or above maxPart, or left + width / top + height above
    // maxPart. A control added twice moves twice.
    bool add(std::uintptr_t control, int left, int top, int width, int height);
    // Removes the control's first entry; false when it is not registered.
    bool remove(std::uintptr_t control);

    // The new rectangles of the controls that move for a new client size, given their
    // present rectangles; all of one layout are to be applied together.
    std::vector<std::pair<std::uintptr_t, LayoutRect>> layout(
        int clientWidth, int clientHeight, const std::function<LayoutRect(std::uintptr_t)>& presentRect);

    int maxPart;
    int lastClientWidth = 0, lastClientHeight = 0;
    std::vector<CRPItemState> items;

private:
    bool inLayout_ = false;
};
