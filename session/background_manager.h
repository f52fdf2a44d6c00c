#pragma once

#include <memory>
#include <string>

#include "object.h"

// Keeps the root window of the desktop painted: detaches from whatever
// started it, then has the root painted a solid colour once.
class TBackgroundManager : public TObject {
public:
    TBackgroundManager();

    // Only the detached process returns; the starter ends with exit code
    // 0, and a failure is reported and ends with exit code 1.
    void Daemonize();
    // Runs "xsetroot -solid <colour>" through the shell and waits for it.
    void SetBackground();

private:
    std::string FColor;
};

// The one background manager of the process, created by the main program.
extern std::unique_ptr<TBackgroundManager> BackgroundManager;
