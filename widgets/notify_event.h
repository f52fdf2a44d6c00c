#pragma once

#include <functional>

#include "object.h"

// A method bound to the object it belongs to, called with the widget that
// fired it. Unset until a method is bound.
class TNotifyEvent {
public:
    TNotifyEvent() = default;

    template <typename TReceiver>
    TNotifyEvent(TReceiver* Receiver, void (TReceiver::*Method)(TObject* Sender))
        : FCall([Receiver, Method](TObject* Sender) { (Receiver->*Method)(Sender); }) {}

    bool Assigned() const { return static_cast<bool>(FCall); }
    void operator()(TObject* Sender) const { FCall(Sender); }

private:
    std::function<void(TObject*)> FCall;
};
