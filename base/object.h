#pragma once

// Root of every class in the kit. Its only job is the virtual destructor,
// so that an object released through a base reference runs its own
// clean-up.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;
};
