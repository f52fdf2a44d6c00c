#pragma once

#include "object.h"
#include "output.h"

// Carries the demonstration's click handler.
class TEventHandler : public TObject {
public:
    void ButtonClick(TObject* /*Sender*/) { write_line("Button clicked!"); }
};
