// Checks that an object of a class derived from TObject converts through
// its parent's conversion and never through the untyped-pointer one.
#include <memory>

#include "conversion.h"
#include "unhandled.h"

namespace {

void RunConversionTest() {
    // Declared in reverse so that, whether the block ends normally or an
    // error leaves it, the root object is released first, then the
    // descendant; they are created in the opposite order.
    std::unique_ptr<TObjectDescendant> descendant;
    std::unique_ptr<TObject> object;
    object = std::make_unique<TObject>();
    descendant = std::make_unique<TObjectDescendant>();

    [[maybe_unused]] ObjectInt32 from_object = *object;
    [[maybe_unused]] ObjectInt32 from_descendant = *descendant;
}

}  // namespace

int main() {
    return run_main(RunConversionTest);
}
