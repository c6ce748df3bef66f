/*
 * Keeps each record pointing at some file: default construction and a null pointer both fall back
 * to one shared empty MxfFile.
 */
#include "core/analysis/file_record.h"

namespace vesk {

namespace {

const std::shared_ptr<const MxfFile>& empty_file() {
    static const auto empty = std::make_shared<const MxfFile>();
    return empty;
}

}  // namespace

FileRecord::FileRecord() : file_(empty_file()) {}

FileRecord::FileRecord(std::shared_ptr<const MxfFile> file) : file_(file ? std::move(file) : empty_file()) {}

}  // namespace vesk
