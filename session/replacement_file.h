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
// in a directory that takes no new files. Such a target is held open from
// the start, as it is, so that the save stays on the file it began with;
// at Commit, once the disk has room for the whole new content, it is
// written from its start and cut to the new length. Dropped before, or
// refused that room, it is left untouched.
class TReplacementFile : public TObject {
public:
    // Raises EInOutError when the target exists but may not be written,
    // when it is missing and cannot be created in its directory (which is
    // not created here), or when its path holds more links, those of its
    // folders included, than the kernel follows ("Too many levels of
    // symbolic links").
    explicit TReplacementFile(const std::string& ATarget);
    ~TReplacementFile() override;
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Adds to the new content; nothing reaches the target before Commit.
    void Write(std::string_view AData);
    // Writes the new content, makes it durable and puts it in the target's
    // place; a target written in place is written through the descriptor
    // held since the start and closed here.
    void Commit();

private:
    bool WritesInPlace() const { return FTempPath.empty(); }
    void HoldTarget();
    void CommitInPlace();

    std::string FTarget;      // the file that gets replaced (links followed)
    std::string FTempPath;    // empty when the target is written in place
    int FDescriptor = -1;     // the new file, or the target held for writing in place
    std::string FContent;
};
