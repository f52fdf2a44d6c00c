// rootpaint: paints the root window of the desktop red and stays in the
// background of the session.

#include <unistd.h>

#include "background_manager.h"
#include "unhandled.h"

int main() {
    return run_main([] {
        BackgroundManager = std::make_unique<TBackgroundManager>();
        BackgroundManager->Daemonize();
        BackgroundManager->SetBackground();
        // Only keeps the process alive; the colour is not set again.
        for (;;)
            ::sleep(60);
    });
}
