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
// in a directory that takes no new files. Such a target is opened and
// emptied only at Commit, when the new content is whole, and then written
// in one go; dropped before, it is left untouched.
class TReplacementFile : public TObject {
public:
    // Raises EInOutError when the target exists but may not be written,
    // when it is missing and cannot be created in its directory (which is
    // not created here), or when it lies behind more links in a row than
    // the kernel follows ("Too many levels of symbolic links").
    explicit TReplacementFile(const std::string& ATarget);
    ~TReplacementFile() override;
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Adds to the new content; nothing reaches the target before Commit.
    void Write(std::string_view AData);
    // Writes the new content, makes it durable and puts it in the target's
    // place; a target written in place is opened, emptied, written and
    // closed here.
    void Commit();

private:
    bool WritesInPlace() const { return FTempPath.empty(); }

    std::string FTarget;      // the file that gets replaced (links followed)
    std::string FTempPath;    // empty when the target is written in place
    int FDescriptor = -1;     // the new file, or the target once committing in place
    std::string FContent;
};
