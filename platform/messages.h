// Window messages between the workers and the dialogs, with the numbers the
// application has always used, and the target that receives them.
#pragma once

#include <cstdint>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr unsigned WM_APP = 0x8000;
constexpr unsigned WM_IMAGE_ANALYSED = WM_APP + 0x0A;    // posted; wParam = row
constexpr unsigned WM_PROCESS_PROGRESS = WM_APP + 0x14;  // sent; wParam = const double*
constexpr unsigned WM_PROCESS_DONE = WM_APP + 0x15;      // posted
constexpr unsigned WM_PROCESS_FILE = WM_APP + 0x16;      // sent; wParam = const std::string*
constexpr unsigned WM_PROCESS_TARGET = WM_APP + 0x17;    // sent; wParam = const std::string*
constexpr unsigned WM_PROCESS_SIZES = WM_APP + 0x18;     // sent; wParam = const std::string*
constexpr unsigned WM_SPLITTER_MOVED = WM_APP + 0x1E;    // posted; wParam = distance

// A window that receives messages. Workers hold one of these, never a widget.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Queues the message and returns at once; never blocks.
    virtual void post(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
    // Returns after the receiver has handled the message (a direct call from the
    // receiver's own thread). A target whose window is gone returns 0 at once.
    virtual LRESULT send(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};

}  // namespace platform
