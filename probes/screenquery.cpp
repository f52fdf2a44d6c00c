// Prints the properties of the X server's first screen and whether
// getting them failed.
#include <unistd.h>

#include "output.h"
#include "unhandled.h"
#include "xcbconnectionunit.h"

namespace {

// Lives until the process ends.
TXCBConnection* Conn = nullptr;

void run() {
    Conn = new TXCBConnection;
    write_line(Conn->Connect() != TXCBConnection::kSuccess ? "TRUE" : "FALSE");
    sleep(1);
    Conn->Disconnect();
}

}  // namespace

int main() {
    return run_main(run);
}
