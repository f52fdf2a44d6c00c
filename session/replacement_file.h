#pragma once

#include <string>
#include <string_view>

#include "object.h"

// A file written beside its target and moved over it only when complete,
// so that a failure half-way (a missing tool, a full disk, a crash) leaves
// the previous version intact. Dropped without Commit, nothing changes.
class TReplacementFile : public TObject {
public:
    // Raises EInOutError when the target exists but may not be written, or
    // when the file cannot be created in the target's directory (which is
    // not created here).
    explicit TReplacementFile(const std::string& ATarget);
    ~TReplacementFile() override;
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    void Write(std::string_view AData);
    // Makes the written data durable and puts it in the target's place.
    void Commit();

private:
    std::string FTarget;      // the file that gets replaced (links followed)
    std::string FTempPath;
    int FDescriptor = -1;
};
