// Shows the drawing window: a white 400 x 300 window with a red square,
// every step narrated, until a key is pressed in it.
#include "unhandled.h"
#include "xcbwin.h"

namespace {

TXcbwin* XWin = nullptr;

// However the drawing ends, the connection is closed before the object
// goes, so its destructor finds nothing left to close.
struct CloseWindowAtEnd {
    CloseWindowAtEnd() = default;
    CloseWindowAtEnd(const CloseWindowAtEnd&) = delete;
    CloseWindowAtEnd& operator=(const CloseWindowAtEnd&) = delete;
    ~CloseWindowAtEnd() {
        XWin->Disconnect();
        delete XWin;
        XWin = nullptr;
    }
};

void run() {
    XWin = new TXcbwin(true);
    CloseWindowAtEnd close_window_at_end;

    XWin->CreateWindow(400, 300);
    XWin->SetColor(255, 0, 0);
    XWin->FillRectangle(50, 50, 100, 100);
    XWin->Run();
}

}  // namespace

int main() {
    return run_main(run);
}
