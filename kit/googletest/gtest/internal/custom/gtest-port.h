// GoogleTest's own place for a platform's customisation, found before its
// empty copy. The -win32 compilers have no std::mutex, on which GoogleTest
// builds the one thing it does not take from Windows itself: the
// Notification that holds a thread it started until its controller says go.
// This one waits on a Windows event. No min and max macros from windows.h:
// the tests call std::min and std::max.
#ifndef LPG_GTEST_CUSTOM_PORT_H
#define LPG_GTEST_CUSTOM_PORT_H

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
   public:
    Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() {
        CloseHandle(event_);
    }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() {
        SetEvent(event_);
    }
    void WaitForNotification() {
        WaitForSingleObject(event_, INFINITE);
    }

   private:
    HANDLE event_;  // manual reset: once set, every waiter goes on
};

}  // namespace internal
}  // namespace testing
#endif

#endif
