#include "core/mxf/parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

#include "core/mxf/codec.h"
#include "core/mxf/completeness.h"
#include "core/mxf/header_tree.h"
#include "core/mxf/regxml/header_metadata.h"
#include "core/mxf/regxml/regxml_document.h"
#include "core/mxf/regxml/regxml_writer.h"
#include "core/mxf/regxml_fields.h"
#include "core/mxf/shared_dictionary.h"
#include "core/mxf/timecode.h"
#include "core/mxf/track.h"
#include "core/mxf/track_kind.h"
#include "core/utf8.h"
#include "core/regular_file.h"

namespace vesk {

namespace {

// ---- Reading the file -------------------------------------------------------------------

// A read error names the file it came from; the reader's other messages are about its content.
Error naming_file(Error error, const std::filesystem::path& path) {
    if (error.os_error() == 0) return error;
    return std::move(error).with_path(path);
}

Result<std::string> convert_header(const std::filesystem::path& path, const MetadataDictionary& dictionary) {
    auto file = VESK_TRY(RegularFile::open(path));
    regxml::FdReader reader(file.fd());
    std::string xml;
    if (auto written = regxml::write_regxml(reader, *dictionary.dictionary, xml); !written)
        return fail(naming_file(std::move(written).error().with_context("MXF to RegXML conversion: "), path));
    return xml;
}

// ---- Interpreting the document ----------------------------------------------------------

constexpr std::string_view ul_prefix = "urn:smpte:ul:";

using Index = ElementTree::Index;
constexpr Index none = ElementTree::none;

// An absent label gives an empty string, while a label that is present but not recognised gives
// its registered name or "Unknown".
std::string operational_pattern(const ElementTree& tree) {
    const auto label = child_text(tree, tree.root(), "OperationalPattern");
    if (!label) return "";
    if (std::string_view(*label).starts_with(ul_prefix)) {
        // Groups of the label after the prefix: 060e2b34.04010101.0d010201.10000000
        std::string_view rest = std::string_view(*label).substr(ul_prefix.size());
        // When the dots run out early, rest becomes empty and the length check below rejects it,
        // so a short label goes to the name lookup.
        for (int skip = 0; skip < 3 && !rest.empty(); ++skip) {
            const auto dot = rest.find('.');
            rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        }
        const std::string_view fourth = rest.substr(0, rest.find('.'));
        if (fourth.size() >= 4) {
            // Item complexity then package complexity: 10 is OP-Atom, 01 0x is OP1x.
            if (fourth.starts_with("10")) return "OP-Atom";
            // "01010000" gives OP1a, and "0109" followed by anything gives the general "OP1".
            if (fourth.starts_with("01")) {
                const std::string_view package = fourth.substr(2, 2);
                if (package == "01") return "OP1a";
                if (package == "02") return "OP1b";
                if (package == "03") return "OP1c";
                return "OP1";
            }
        }
    }
    return label_name(*label).value_or("Unknown");
}

// The part after the last colon counts as null when it holds nothing but zeros and dots. An empty
// part counts as null too, because no other character is found in it.
bool is_null_reference(std::string_view id) {
    const auto colon = id.rfind(':');
    const std::string_view tail = colon == std::string_view::npos ? id : id.substr(colon + 1);
    return tail.find_first_not_of("0.") == std::string_view::npos;
}

// Keeps the order of first appearance. The search is linear, which suits the short lists used
// here.
template <typename T>
void append_unique(std::vector<T>& list, T value) {
    for (const auto& existing : list)
        if (existing == value) return;
    list.push_back(std::move(value));
}

// The descriptor held by an EssenceDescription, unless it describes a tape or an import
// source (those packages document where the essence came from, not the file itself).
Index file_descriptor(const ElementTree& tree, Index description) {
    // The first child alone is examined; an empty EssenceDescription gives none.
    const Index first = tree[description].first_child;
    if (first == none) return none;
    const std::string_view name = tree[first].name;
    if (name == "TapeDescriptor" || name == "ImportDescriptor") return none;
    return first;
}

// What one pass over the document finds: the packages in document order and the first
// descriptor of a file's own essence.
struct Outline {
    // These are indexes into the tree, so an Outline is meaningful just for the tree it was made
    // from.
    std::vector<Index> packages;
    Index descriptor = none;
    Index first_material = none;
};

Outline outline(const ElementTree& tree) {
    Outline outline;
    const Index end = tree[tree.root()].end;
    // Descendants of the root occupy the indexes up to its end, so this plain loop visits the
    // whole tree without recursion.
    for (Index i = tree.root() + 1; i < end; ++i) {
        const std::string_view name = tree[i].name;
        if (name == "MaterialPackage" || name == "SourcePackage") {
            outline.packages.push_back(i);
            if (name == "MaterialPackage" && outline.first_material == none) outline.first_material = i;
        } else if (name == "EssenceDescription" && outline.descriptor == none) {
            // A tape or import description returns none and leaves the field unset, so the next
            // EssenceDescription gets its turn.
            outline.descriptor = file_descriptor(tree, i);
        }
    }
    return outline;
}

// What a source package stands for: the file's own essence, the origin of that essence (a tape
// or an imported file, named after it), or neither (no essence description at all).
enum class SourceRole { File, Origin, Other };

SourceRole source_role(const ElementTree& tree, Index package) {
    SourceRole role = SourceRole::Other;
    for (Index i = package + 1; i < tree[package].end; ++i) {
        if (tree[i].name != "EssenceDescription") continue;
        if (file_descriptor(tree, i) != none) return SourceRole::File;
        if (tree[i].first_child != none) role = SourceRole::Origin;
    }
    return role;
}

// The package names a file's name is made from: the clip's own (material package) first, then
// its file package's and any other source package's, each in document order and each distinct
// name once. The names of tape and import sources (a Media Composer import's
// "1920x1080-red.tif.PHYS") name where the essence came from, not the clip, and are used only
// by a header that names nothing else.
class PackageNames {
public:
    void add(SourceRole role, bool material, std::optional<std::string> name) {
        if (!name) return;
        if (material)
            material_.push_back(std::move(*name));
        else
            (role == SourceRole::Origin ? origin_ : source_).push_back(std::move(*name));
    }

    std::vector<std::string> ordered() && {
        std::vector<std::string> names;
        for (auto* list : {&material_, &source_})
            for (auto& name : *list) append_unique(names, std::move(name));
        if (names.empty())
            for (auto& name : origin_) append_unique(names, std::move(name));
        return names;
    }

private:
    std::vector<std::string> material_, source_, origin_;
};

// Collects results across all packages. Names and referenced identifiers are free of duplicates;
// source_package_ids keeps one entry for each source package that has an identifier, repeated or
// not.
struct PackageWalk {
    std::vector<std::string> names;
    std::optional<std::string> material_package_id;
    std::optional<std::string> material_modified;
    std::vector<PackageId> source_package_ids;
    std::optional<std::string> file_package_id;
    std::optional<std::string> file_modified;
    std::vector<PackageId> referenced_package_ids;
};

void walk_material_package(const ElementTree& tree, Index package, PackageWalk& walk) {
    // The last material package decides, even when it lacks the property.
    walk.material_package_id = child_text(tree, package, "PackageID");
    walk.material_modified = child_text(tree, package, "PackageLastModified");
    // References are sought at any depth below the package and add up over all material packages,
    // unlike the two properties above, which each package overwrites. Null references are left out
    // because they point to no package.
    for (Index i = package + 1; i < tree[package].end; ++i) {
        if (tree[i].name != "SourcePackageID") continue;
        const std::string_view id = tree.text(i);
        if (id.empty() || is_null_reference(id)) continue;
        append_unique(walk.referenced_package_ids, PackageId(id));
    }
}

void walk_source_package(const ElementTree& tree, Index package, SourceRole role, PackageWalk& walk) {
    auto id = child_text(tree, package, "PackageID");
    if (id) walk.source_package_ids.push_back(*id);
    if (role != SourceRole::File) return;
    if (id) walk.file_package_id = std::move(id);
    walk.file_modified = child_text(tree, package, "PackageLastModified");
}

PackageWalk walk_packages(const ElementTree& tree, const std::vector<Index>& packages) {
    PackageWalk walk;
    PackageNames names;
    for (const Index package : packages) {
        const bool material = tree[package].name == "MaterialPackage";
        const SourceRole role = material ? SourceRole::Other : source_role(tree, package);
        names.add(role, material, child_text(tree, package, "PackageName"));
        if (material)
            walk_material_package(tree, package, walk);
        else
            walk_source_package(tree, package, role, walk);
    }
    walk.names = std::move(names).ordered();
    return walk;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// Doubles to bit rates: truncation, with NaN and negatives at 0 and huge values at the maximum.
std::uint64_t to_u64_saturating(double value) {
    // Written as a negated comparison so that NaN, for which every ordering comparison is false,
    // also ends here.
    if (!(value > 0)) return 0;
    // This is 2 to the power 64, the first value that does not fit. Converting it or anything
    // larger to the integer type would be undefined behaviour.
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

// The limit is tested by division before multiplying, since the product itself would wrap around.
std::uint64_t saturating_times_8(std::uint64_t value) {
    return value > std::numeric_limits<std::uint64_t>::max() / 8 ? std::numeric_limits<std::uint64_t>::max()
                                                                   : value * 8;
}

std::optional<std::uint64_t> rate_over(std::uint64_t file_size, double duration_seconds) {
    // Refuses zero, negative and NaN durations, so the division below has a positive divisor.
    // 1,000,000 bytes over 4 seconds give 2,000,000 bits per second.
    if (!(duration_seconds > 0)) return std::nullopt;
    return to_u64_saturating(static_cast<double>(file_size) * 8.0 / duration_seconds);
}

// The whole file's bits over the essence duration: from the descriptor's EssenceLength when it
// has one with a usable sample rate, else from the first track of the first material package.
std::optional<std::uint64_t> estimate_bit_rate(const ElementTree& tree, const Outline& outline,
                                               std::optional<double> sample_rate, std::uint64_t file_size) {
    if (outline.descriptor != none) {
        const auto length = parse_u64_field(tree, outline.descriptor, "EssenceLength");
        // A length of 250 at a rate of 25 is 10 seconds, so a file of 50,000,000 bytes gives
        // 40,000,000 bits per second. Once both values are usable this answer is final: a length
        // of 0 yields no rate, and the track is not tried.
        if (length && sample_rate && *sample_rate > 0)
            return rate_over(file_size, static_cast<double>(*length) / *sample_rate);
    }
    const Index material = outline.first_material;
    if (material == none) return std::nullopt;
    Index track = none;
    // Matching the end of the name accepts any kind of track element. Indexes follow document
    // order, so the first hit is the first track.
    for (Index i = material + 1; i < tree[material].end; ++i)
        if (tree[i].name.ends_with("Track")) {
            track = i;
            break;
        }
    if (track == none) return std::nullopt;
    const Index edit_rate_node = tree.descendant(track, "EditRate");
    const Index length_node = tree.descendant(track, "ComponentLength");
    if (edit_rate_node == none || length_node == none) return std::nullopt;
    // An edit rate that cannot be parsed becomes 0 and is refused by the check below, together
    // with real zeros and negatives.
    const double edit_rate = parse_rational(tree.text(edit_rate_node)).value_or(0.0);
    const auto length = parse_u64(tree.text(length_node));
    if (!(edit_rate > 0) || !length) return std::nullopt;
    return rate_over(file_size, static_cast<double>(*length) / edit_rate);
}

// The essence's duration in seconds as the header states it: the descriptor's EssenceLength
// over its sample rate, else the first material track's length over its edit rate.
std::optional<double> essence_duration(const ElementTree& tree, const Outline& outline,
                                       std::optional<double> sample_rate) {
    if (outline.descriptor != none && sample_rate && *sample_rate > 0)
        if (auto length = parse_u64_field(tree, outline.descriptor, "EssenceLength"))
            return static_cast<double>(*length) / *sample_rate;
    const Index material = outline.first_material;
    if (material == none) return std::nullopt;
    for (Index i = material + 1; i < tree[material].end; ++i) {
        if (!tree[i].name.ends_with("Track")) continue;
        const Index rate_node = tree.descendant(i, "EditRate");
        const Index length_node = tree.descendant(i, "ComponentLength");
        if (rate_node == none || length_node == none) return std::nullopt;
        const double edit_rate = parse_rational(tree.text(rate_node)).value_or(0.0);
        const auto length = parse_u64(tree.text(length_node));
        if (!(edit_rate > 0) || !length) return std::nullopt;
        return static_cast<double>(*length) / edit_rate;
    }
    return std::nullopt;
}

// "2024-03-14T10:22:33Z" becomes "2024-03-14 10:22:33.000". A fraction that is already there is
// kept with the digits it has.
std::optional<std::string> normalise_timestamp(std::optional<std::string> stamp) {
    if (!stamp) return std::nullopt;
    std::string text = std::move(*stamp);
    while (!text.empty() && text.back() == 'Z') text.pop_back();
    if (const auto t = text.find('T'); t != std::string::npos) text[t] = ' ';
    if (text.find('.') == std::string::npos) text += ".000";
    return text;
}

std::optional<std::uint32_t> first_u32(const ElementTree& tree, Index node, std::string_view name,
                                       std::string_view fallback) {
    // The fallback is read whenever the first name yields no value.
    if (auto value = parse_u32_field(tree, node, name)) return value;
    return parse_u32_field(tree, node, fallback);
}

// The frame's lines. A picture stored as two fields, separately or as the segments of one
// frame, has the height of one field in its descriptor (540 or 544 for 1080i).
std::optional<std::uint32_t> frame_height(std::optional<std::uint32_t> stored,
                                          const std::optional<std::string>& frame_layout) {
    if (!stored || !frame_layout) return stored;
    if (*frame_layout != "SeparateFields" && *frame_layout != "SegmentedFrame") return stored;
    if (*stored > std::numeric_limits<std::uint32_t>::max() / 2) return std::nullopt;
    return *stored * 2;
}

PictureInfo picture_info(const ElementTree& tree, Index descriptor, std::optional<double> sample_rate) {
    auto frame_layout = child_text(tree, descriptor, "FrameLayout");
    return PictureInfo{
        .sample_rate = sample_rate,
        .width = first_u32(tree, descriptor, "StoredWidth", "SampledWidth"),
        .height = frame_height(first_u32(tree, descriptor, "StoredHeight", "SampledHeight"), frame_layout),
        .component_depth = parse_u32_field(tree, descriptor, "ComponentDepth"),
        .frame_layout = std::move(frame_layout),
    };
}

}  // namespace

namespace {

// Declared ahead because parse_regxml, which comes before the definition, calls it.
Result<MxfMetadata> interpret(const ElementTree& tree, std::uint64_t file_size);

}  // namespace

Result<MxfMetadata> parse_regxml(std::string_view xml, std::uint64_t file_size) {
    // Checked before the text is parsed, so bad bytes are reported as an encoding problem and not
    // as a parse error. The direct route tests its texts too and comes here when one fails, which
    // gives both routes the same error.
    if (const auto bad = utf8_error(xml)) return fail(Error::mxf_native("RegXML is not UTF-8: " + bad->message()));
    auto tree = ElementTree::read(xml);
    if (!tree) return fail(std::move(tree).error().with_context("RegXML parse: "));
    return interpret(*tree, file_size);
}

namespace {

Error conversion_error(Error error) { return std::move(error).with_context("MXF to RegXML conversion: "); }

// The reference route: the header as RegXML text, read back.
Result<MxfMetadata> metadata_through_text(regxml::ByteReader& reader, const MetadataDictionary& dictionary,
                                          std::uint64_t file_size) {
    std::string xml;
    if (auto written = regxml::write_regxml(reader, *dictionary.dictionary, xml); !written)
        return fail(conversion_error(std::move(written).error()));
    return parse_regxml(xml, file_size);
}

// Every leaf element interpret() reads: the properties it takes by name, and the tracks it
// finds by the end of their names. A name the interpretation starts to read goes here too, or
// the direct route never sees its text (the differential tests against the text route catch it).
constexpr std::string_view kInterpretedNames[] = {
    "OperationalPattern", "PackageName", "PackageID", "PackageLastModified", "SourcePackageID",
    "PictureCompression", "PictureEssenceCoding", "SampleRate", "StoredWidth", "SampledWidth", "StoredHeight",
    "SampledHeight", "FrameLayout", "ComponentDepth", "EssenceLength", "AverageBytesPerSecond", "AudioSampleRate",
    "QuantizationBits", "EditRate", "ComponentLength", "StartTimecode", "FramesPerSecond", "DropFrame",
    // Looked for as sets or references; kept should a leaf ever carry one of these names.
    "MaterialPackage", "SourcePackage", "EssenceDescription", "TapeDescriptor", "ImportDescriptor", "Timecode"};
constexpr std::string_view kInterpretedSuffixes[] = {"Track"};

const regxml::LeafFilter& interpreted_leaves(const regxml::Dictionary& dictionary) {
    static const regxml::LeafFilter shared(dictionary, kInterpretedNames, kInterpretedSuffixes);
    // The one dictionary of the process; any other gets a filter of its own.
    if (&shared.dictionary() == &dictionary) return shared;
    thread_local std::unique_ptr<regxml::LeafFilter> other;
    if (!other || &other->dictionary() != &dictionary)
        other = std::make_unique<regxml::LeafFilter>(dictionary, kInterpretedNames, kInterpretedSuffixes);
    return *other;
}

// The parsed header of the calling thread, its storage used again file after file; one that
// had to grow for an unusually large header is let go afterwards.
class ThreadHeader {
public:
    ThreadHeader() : header_(storage()) {}
    ThreadHeader(const ThreadHeader&) = delete;
    ThreadHeader& operator=(const ThreadHeader&) = delete;
    ~ThreadHeader() {
        if (header_.bytes.capacity() > (1u << 20) || header_.items.capacity() > (1u << 16)) header_ = {};
    }
    regxml::HeaderMetadata* operator->() { return &header_; }
    regxml::HeaderMetadata& operator*() { return header_; }

private:
    static regxml::HeaderMetadata& storage() {
        thread_local regxml::HeaderMetadata header;
        return header;
    }
    regxml::HeaderMetadata& header_;
};

// The header's elements straight from its sets into the tree the interpretation reads, the
// leaves it never reads left out. The few headers whose text would differ from their elements
// (escaped values, carriage returns, near the size limit, text that is not UTF-8) take the
// text route, so that both always agree.
Result<MxfMetadata> metadata_direct(regxml::ByteReader& reader, const MetadataDictionary& dictionary,
                                    std::uint64_t file_size) {
    ThreadHeader header;
    if (auto read = regxml::read_header_metadata(reader, *header); !read)
        return fail(conversion_error(std::move(read).error()));
    {
        // Used again by the thread's next file, like the header.
        thread_local HeaderTree tree;
        tree.clear();
        struct Cleared {
            HeaderTree& tree;
            ~Cleared() { tree.clear(); }
        } cleared{tree};
        // About one element per set and per property with children, and a few hundred bytes of
        // the texts of the leaves kept.
        tree.reserve(header->sets.size() * 4 + 64, 1024);
        auto walk = regxml::walk_document(*header, *dictionary.dictionary, tree, tree.texts(),
                                          &interpreted_leaves(*dictionary.dictionary));
        if (!walk) return fail(conversion_error(std::move(walk).error()));
        if (*walk == regxml::ElementWalk::Complete && !tree.needs_text()) return interpret(tree.finish(), file_size);
    }
    std::string xml;
    if (auto written = regxml::write_document(*header, *dictionary.dictionary, xml); !written)
        return fail(conversion_error(std::move(written).error()));
    return parse_regxml(xml, file_size);
}

Result<MxfMetadata> metadata_by(regxml::ByteReader& reader, const MetadataDictionary& dictionary,
                                std::uint64_t file_size, HeaderRoute route) {
    return route == HeaderRoute::Direct ? metadata_direct(reader, dictionary, file_size)
                                        : metadata_through_text(reader, dictionary, file_size);
}

}  // namespace

// Works on bytes in memory, so errors carry no path. file_size is passed separately because the
// bit rate estimate uses it, and it need not equal the length of bytes.
Result<MxfMetadata> header_metadata_by(std::string_view bytes, std::uint64_t file_size, HeaderRoute route) {
    const MetadataDictionary* dictionary = VESK_TRY(shared_dictionary());
    regxml::MemoryReader reader(bytes);
    return metadata_by(reader, *dictionary, file_size, route);
}

namespace {

Result<MxfMetadata> interpret(const ElementTree& tree, std::uint64_t file_size) {
    MxfMetadata metadata;
    metadata.operational_pattern = operational_pattern(tree);

    const Outline parts = outline(tree);
    PackageWalk walk = walk_packages(tree, parts.packages);
    if (walk.names.empty()) return fail(Error::missing_field("PackageName"));
    metadata.package_name = join(walk.names, " / ");

    const Index descriptor = parts.descriptor;
    std::optional<double> sample_rate;
    std::optional<std::string> coding_label;
    std::optional<std::string> family;
    if (descriptor != none) {
        coding_label = child_text(tree, descriptor, "PictureCompression");
        if (!coding_label) coding_label = child_text(tree, descriptor, "PictureEssenceCoding");
        if (const auto rate = child_text(tree, descriptor, "SampleRate")) sample_rate = parse_rational(*rate);
        if (coding_label) {
            metadata.picture = picture_info(tree, descriptor, sample_rate);
            family = codec_family(*coding_label, label_name(*coding_label).value_or(""));
        }
    }

    metadata.essence_duration = essence_duration(tree, parts, sample_rate);
    const auto bit_rate = estimate_bit_rate(tree, parts, sample_rate, file_size);
    if (family) {
        metadata.bit_rate = bit_rate;
        metadata.codec = codec_profile(*family, *coding_label, metadata.bit_rate, metadata.picture);
    } else {
        const auto bytes_per_second =
            descriptor != none ? parse_u64_field(tree, descriptor, "AverageBytesPerSecond") : std::nullopt;
        metadata.audio_bit_rate = bytes_per_second ? std::optional(saturating_times_8(*bytes_per_second)) : bit_rate;
        if (descriptor != none) {
            if (const auto rate = child_text(tree, descriptor, "AudioSampleRate"))
                metadata.audio_sample_rate = parse_rational(*rate);
            metadata.audio_quantization_bits = parse_u32_field(tree, descriptor, "QuantizationBits");
        }
    }

    metadata.last_modified = normalise_timestamp(walk.material_modified ? std::move(walk.material_modified)
                                                                        : std::move(walk.file_modified));
    metadata.timecode = find_timecode(tree, tree.root(), "MaterialPackage");
    if (!metadata.timecode) metadata.timecode = find_timecode(tree, tree.root(), "SourcePackage");
    metadata.material_package_id = std::move(walk.material_package_id);
    metadata.source_package_ids = std::move(walk.source_package_ids);
    metadata.file_package_id = std::move(walk.file_package_id);
    metadata.referenced_package_ids = std::move(walk.referenced_package_ids);
    return metadata;
}

}  // namespace

Result<std::string> header_regxml(const std::filesystem::path& path) {
    const MetadataDictionary* dictionary = VESK_TRY(shared_dictionary());
    return convert_header(path, *dictionary);
}

Result<MxfFile> extract_metadata_native(const std::filesystem::path& path) {
    return extract_metadata_by(path, HeaderRoute::Direct);
}

namespace {

// The read buffer of the calling thread, reused for every file it reads; one that had to grow
// for an unusually large header is let go afterwards.
class ThreadBuffer {
public:
    // Two of these alive on the same thread would refer to the same string, so they must not
    // overlap.
    ThreadBuffer() : buffer_(storage()) {}
    ThreadBuffer(const ThreadBuffer&) = delete;
    ThreadBuffer& operator=(const ThreadBuffer&) = delete;
    ~ThreadBuffer() {
        // Swapping with a temporary frees the memory, which clear() need not do. Up to four first
        // chunks of capacity are kept for the next file.
        if (buffer_.capacity() > 4 * regxml::FileReader::kFirstChunk) std::string().swap(buffer_);
    }
    std::string& get() { return buffer_; }

private:
    static std::string& storage() {
        // Each thread gets its own string on first use, so no lock is needed.
        thread_local std::string buffer;
        return buffer;
    }
    std::string& buffer_;
};

// The metadata of an open regular file of `file_size` bytes.
Result<MxfMetadata> read_open_file(int fd, std::uint64_t file_size, const std::filesystem::path& path,
                                   const MetadataDictionary& dictionary, HeaderRoute route) {
    // Declared before the reader so that it is destroyed after it; its destructor may release the
    // memory the reader was given.
    ThreadBuffer buffer;
    regxml::FileReader reader(fd, buffer.get());
    auto read = metadata_by(reader, dictionary, file_size, route);
    if (!read) return fail(naming_file(std::move(read).error(), path));
    return read;
}

Result<MxfFile> complete_file(const std::filesystem::path& path, MxfMetadata metadata,
                              std::optional<std::string> incomplete) {
    std::string file_name = path.filename().native();
    if (file_name.empty() || file_name == "." || file_name == ".." || !is_utf8(file_name))
        return fail(Error::metadata_parse("Invalid filename"));
    TrackInfo track = VESK_TRY(parse_track_from_filename(file_name));
    VESK_TRY_VOID(check_track_kind(track, metadata));
    return MxfFile{path, std::move(metadata), std::move(track), std::move(file_name), std::move(incomplete)};
}

}  // namespace

Result<MxfFile> extract_metadata_by(const std::filesystem::path& path, HeaderRoute route) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return fail(Error::io(errno, path));
    const auto file_size = static_cast<std::uint64_t>(info.st_size);
    const MetadataDictionary* dictionary = VESK_TRY(shared_dictionary());
    MxfMetadata metadata;
    std::optional<std::string> incomplete;
    {
        auto file = VESK_TRY(RegularFile::open(path));
        metadata = VESK_TRY(read_open_file(file.fd(), file_size, path, *dictionary, route));
        incomplete = incomplete_reason(file.fd(), file_size, metadata.essence_duration);
    }
    return complete_file(path, std::move(metadata), std::move(incomplete));
}

Result<MxfFile> extract_listed_file(const std::filesystem::path& path) {
    return extract_listed_file(path, ListedFile::open(path));
}

Result<MxfFile> extract_listed_file(const std::filesystem::path& path, ListedFile file) {
    // A path that could not be opened is rare: it gets the general route's explanation, which
    // looks at what the path is before opening it.
    if (!file.is_open()) return extract_metadata_native(path);
    const MetadataDictionary* dictionary = VESK_TRY(shared_dictionary());
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return fail(Error::io(errno, path));
    if (!S_ISREG(info.st_mode)) return fail(not_regular_file(path, info.st_mode));
    const auto file_size = static_cast<std::uint64_t>(info.st_size);
    auto metadata = VESK_TRY(read_open_file(file.fd(), file_size, path, *dictionary, HeaderRoute::Direct));
    auto incomplete = incomplete_reason(file.fd(), file_size, metadata.essence_duration);
    return complete_file(path, std::move(metadata), std::move(incomplete));
}

}  // namespace vesk
