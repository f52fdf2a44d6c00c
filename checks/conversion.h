#pragma once

#include <cstdint>

#include "object.h"

// A 32-bit integer that an object reference converts to implicitly. The
// overload is chosen by the static type of the value being converted: any
// reference to TObject or a class derived from it binds to the TObject
// overload, since a derived-to-base reference conversion ranks above the
// pointer conversion; only a value that really is an untyped pointer
// reaches the pointer overload, which is a trap.
class ObjectInt32 {
public:
    ObjectInt32(const TObject& object) : FValue(ImplicitFromObject(object)) {}
    ObjectInt32(const void* pointer) : FValue(ImplicitFromPointer(pointer)) {}

    operator int32_t() const { return FValue; }

    static int32_t ImplicitFromObject(const TObject& object);
    [[noreturn]] static int32_t ImplicitFromPointer(const void* pointer);

private:
    int32_t FValue;
};

// Derived from TObject with nothing of its own.
class TObjectDescendant : public TObject {};
