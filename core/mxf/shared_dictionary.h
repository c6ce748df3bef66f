#pragma once
// The metadata dictionary and Labels register, read once per process from the table the build
// made of the SMPTE registers (about 5.6 MB of XML) and shared read-only by every extraction
// afterwards.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vesk {

namespace regxml {
class Dictionary;
class LabelsRegister;
}  // namespace regxml

struct MetadataDictionary {
    std::shared_ptr<const regxml::Dictionary> dictionary;
    std::shared_ptr<const regxml::LabelsRegister> labels;
};

// Builds both halves from register documents. Failure texts: "loading SMPTE registers: …" for
// the Elements, Groups and Types registers, "loading SMPTE labels: …" for the Labels register.
Result<MetadataDictionary> build_metadata_dictionary(std::string_view elements_xml,
                                                     std::string_view groups_xml,
                                                     std::string_view types_xml,
                                                     std::string_view labels_xml);

// Both halves from the dictionary table the build made of the registers; the failure text is
// "loading SMPTE registers: register table: …".
Result<MetadataDictionary> read_metadata_dictionary(std::string_view table);

// A dictionary built at most once: concurrent first callers wait for the first build, and a
// failed build is kept, so every later call fails at once with the same text (no retry).
class OnceDictionary {
public:
    using Builder = std::function<Result<MetadataDictionary>()>;
    explicit OnceDictionary(Builder builder) : builder_(std::move(builder)) {}

    // The dictionary, or MxfNative carrying the kept failure text.
    Result<const MetadataDictionary*> get();

private:
    Builder builder_;
    std::once_flag once_;
    std::optional<MetadataDictionary> dictionary_;
    std::string failure_;
};

// The process-wide dictionary, from the table of the registers compiled into the program.
Result<const MetadataDictionary*> shared_dictionary();

// The register Symbol of a universal label ("urn:smpte:ul:060e2b34.…"); absent when the text is
// not a label, the label is not registered, or the shared dictionary could not be built.
std::optional<std::string> label_name(std::string_view urn);

}  // namespace vesk
