#pragma once
// One analysed file as a shared, immutable record. A job's file is read once; its groups, its
// plan items and the views built on them all hold the same record, so a plan of 100,000 files
// costs a pointer per item instead of a copy of every header's strings.
#include <memory>

#include "core/mxf/mxf_file.h"

namespace vesk {

class FileRecord {
public:
    // An empty file; every record refers to some file, so dereferencing is always valid.
    FileRecord();
    // Takes the file over into a new record (a plain MxfFile is accepted wherever a record is).
    FileRecord(MxfFile file) : file_(std::make_shared<const MxfFile>(std::move(file))) {}
    explicit FileRecord(std::shared_ptr<const MxfFile> file);
    // Copied, never moved: a moved-from record would refer to no file.
    FileRecord(const FileRecord&) = default;
    FileRecord& operator=(const FileRecord&) = default;

    const MxfFile& operator*() const { return *file_; }
    const MxfFile* operator->() const { return file_.get(); }
    const MxfFile& get() const { return *file_; }
    operator const MxfFile&() const { return *file_; }

    // Records are equal when their files are, whether or not they are the same record.
    friend bool operator==(const FileRecord& a, const FileRecord& b) {
        return a.file_ == b.file_ || *a.file_ == *b.file_;
    }

private:
    std::shared_ptr<const MxfFile> file_;
};

}  // namespace vesk
