/*
 * Gives the two conversion overloads their results: 1 for an object, an exception for a pointer.
 */
#include "conversion.h"

#include "exceptions.h"

int32_t ObjectInt32::ImplicitFromObject(const TObject&) {
    return 1;
}

int32_t ObjectInt32::ImplicitFromPointer(const void*) {
    throw Exception(
        "Descending class implicit operators should match the parent operator and not default to "
        "Pointer");
}
