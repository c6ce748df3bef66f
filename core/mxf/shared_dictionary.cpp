/*
 * Pairs the metadata dictionary with the labels register, built either from register XML or from a
 * prepared table. shared_dictionary holds one process-wide OnceDictionary whose builder reads the
 * embedded table on first use, and label_name looks symbols up through it.
 */
#include "core/mxf/shared_dictionary.h"

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/dictionary_table.h"
#include "core/mxf/regxml/labels_register.h"

#include "core/mxf/regxml/embedded_registers.h"

namespace vesk {

Result<MetadataDictionary> build_metadata_dictionary(std::string_view elements_xml,
                                                     std::string_view groups_xml,
                                                     std::string_view types_xml,
                                                     std::string_view labels_xml) {
    // The labels are parsed only once the other three registers have loaded, so the first failure
    // is the one reported.
    auto dictionary = regxml::build_dictionary(elements_xml, groups_xml, types_xml);
    if (!dictionary) return fail(std::move(dictionary).error().with_context("loading SMPTE registers: "));
    auto labels = regxml::build_labels(labels_xml);
    if (!labels) return fail(std::move(labels).error().with_context("loading SMPTE labels: "));
    return MetadataDictionary{std::move(*dictionary), std::move(*labels)};
}

Result<const MetadataDictionary*> OnceDictionary::get() {
    // A returned failure also completes the call_once, which is why it is not retried; an
    // exception from the builder would leave the flag unset, and the next call would run it again.
    std::call_once(once_, [this] {
        auto built = builder_();
        if (built)
            dictionary_ = std::move(*built);
        else
            failure_ = built.error().payload();
    });
    if (!dictionary_) return fail(Error::mxf_native(failure_));
    // The pointer refers into this object and stays valid as long as it does, since dictionary_ is
    // not assigned again.
    return &*dictionary_;
}

Result<MetadataDictionary> read_metadata_dictionary(std::string_view table) {
    auto halves = regxml::read_dictionary_table(table);
    if (!halves) return fail(std::move(halves).error().with_context("loading SMPTE registers: "));
    return MetadataDictionary{std::move(halves->dictionary), std::move(halves->labels)};
}

Result<const MetadataDictionary*> shared_dictionary() {
    // Never destroyed: it lives until the process ends, and taking its tens of thousands of
    // strings apart at exit would only cost time.
    static OnceDictionary& shared =
        *new OnceDictionary([] { return read_metadata_dictionary(regxml::embedded_register_table()); });
    return shared.get();
}

// The first call may pay for loading the dictionary.
std::optional<std::string> label_name(std::string_view urn) {
    const auto dictionary = shared_dictionary();
    if (!dictionary) return std::nullopt;
    return regxml::label_symbol(*(*dictionary)->labels, urn);
}

}  // namespace vesk
