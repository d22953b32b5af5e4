#include "ui/resize_layout.h"

#include <algorithm>

bool CResizeLayout::add(std::uintptr_t control, int left, int top, int width, int height) {
    for (int share : {left, top, width, height})
        if (share < 0 || share > maxPart) return false;
    if (left + width > maxPart || top + height > maxPart || control == 0) return false;
    CRPItemState item;
    item.hwnd = control;
    item.partLeft = left;
    item.partTop = top;
    item.partWidth = width;
    item.partHeight = height;
    items.push_back(item);
    return true;
}

bool CResizeLayout::remove(std::uintptr_t control) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const CRPItemState& i) { return i.hwnd == control; });
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

namespace {

// A move by share x delta, carrying the fraction of a pixel in the remainder.
bool shift(int part, int delta, int maxPart, int& value, int& remainder) {
    if (part <= 0) return false;
    const int t = part * delta + remainder;
    if (t == 0) return false;
    value += t / maxPart;
    remainder = t % maxPart;
    return true;
}

// As shift, for a size: a size that would go negative is held at 0 and what it lost is
// kept in the remainder, so that growing back restores it exactly.
bool grow(int part, int delta, int maxPart, int& size, int& remainder) {
    if (part <= 0) return false;
    const int t = part * delta + remainder;
    if (t == 0) return false;
    size += t / maxPart;
    remainder = t % maxPart;
    if (size < 0) {
        remainder = maxPart * size + t % maxPart;
        size = 0;
    }
    return true;
}

}  // namespace

std::vector<std::pair<std::uintptr_t, LayoutRect>> CResizeLayout::layout(
    int cx, int cy, const std::function<LayoutRect(std::uintptr_t)>& presentRect) {
    std::vector<std::pair<std::uintptr_t, LayoutRect>> moves;
    if (inLayout_) return moves;
    inLayout_ = true;
    if (!items.empty() && (cx != lastClientWidth || cy != lastClientHeight)) {
        const int dx = cx - lastClientWidth, dy = cy - lastClientHeight;
        for (CRPItemState& item : items) {
            // A control registered twice goes on from where its first entry put it.
            auto pending = std::find_if(moves.begin(), moves.end(), [&](const auto& m) { return m.first == item.hwnd; });
            LayoutRect r = pending != moves.end() ? pending->second : presentRect(item.hwnd);
            bool changed = shift(item.partLeft, dx, maxPart, r.left, item.remLeft);
            changed |= grow(item.partWidth, dx, maxPart, r.width, item.remWidth);
            changed |= shift(item.partTop, dy, maxPart, r.top, item.remTop);
            changed |= grow(item.partHeight, dy, maxPart, r.height, item.remHeight);
            if (!changed) continue;
            if (pending != moves.end())
                pending->second = r;
            else
                moves.emplace_back(item.hwnd, r);
        }
        lastClientWidth = cx;
        lastClientHeight = cy;
    }
    inLayout_ = false;
    return moves;
}
