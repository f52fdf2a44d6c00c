#pragma once

#include <string>
#include <string_view>

#include "object.h"

// A file written beside its target and moved over it only when complete,
// so that a failure half-way (a missing tool, a full disk, a crash) leaves
// the previous version intact. Dropped without Commit, nothing changes.
//
// Links are followed to the end, also to a file not made yet, which is
// then made where the link points: the link stays a link. What is no
// regular file there (a device such as a null device that says "keep
// nothing", a FIFO) is written into, never replaced; so is a regular file
// in a directory that takes no new files. Written in place, the target is
// emptied at once and keeps what was written up to a failure, as a plain
// write would.
class TReplacementFile : public TObject {
public:
    // Raises EInOutError when the target exists but may not be written, or
    // when it is missing and cannot be created in its directory (which is
    // not created here).
    explicit TReplacementFile(const std::string& ATarget);
    ~TReplacementFile() override;
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    void Write(std::string_view AData);
    // Makes the written data durable and puts it in the target's place;
    // a target written in place is closed.
    void Commit();

private:
    bool WritesInPlace() const { return FTempPath.empty(); }
    void OpenInPlace(const std::string& AShownName);

    std::string FTarget;      // the file that gets replaced (links followed)
    std::string FTempPath;    // empty when the target is written in place
    int FDescriptor = -1;
};
