#pragma once
// Where a job is in its life, and the chip (CSS class and label) that shows it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vesk {

struct Chip {
    std::string_view css_class;  // "analyzing", "ready", …
    std::string label;           // "Analyzing 3/10", "Ready", …

    bool operator==(const Chip&) const = default;
};

// The variants of JobState (named JobState::Analyzing and so on).
namespace job_states {

struct Analyzing {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool operator==(const Analyzing&) const = default;
};
struct Ready {
    bool operator==(const Ready&) const = default;
};
// The copy of one large file under way, reported while it runs.
struct FileCopy {
    std::string name;  // the file's name (last component)
    std::uint64_t bytes_copied = 0;
    std::uint64_t bytes_total = 0;
    std::uint64_t bytes_per_second = 0;  // 0 until a rate is known
    bool operator==(const FileCopy&) const = default;
};
struct Processing {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::optional<FileCopy> copying;
    bool operator==(const Processing&) const = default;
};
struct Done {
    bool operator==(const Done&) const = default;
};
struct RolledBack {
    bool operator==(const RolledBack&) const = default;
};
struct RollbackFound {
    bool operator==(const RollbackFound&) const = default;
};
struct Failed {
    std::string text;  // the core error's display text
    bool operator==(const Failed&) const = default;
};

}  // namespace job_states

class JobState {
public:
    using Analyzing = job_states::Analyzing;
    using Ready = job_states::Ready;
    using Processing = job_states::Processing;
    using Done = job_states::Done;
    using RolledBack = job_states::RolledBack;
    using RollbackFound = job_states::RollbackFound;
    using Failed = job_states::Failed;

    using Value = std::variant<Analyzing, Ready, Processing, Done, RolledBack, RollbackFound, Failed>;

    JobState() = default;
    template <typename T>
        requires std::is_constructible_v<Value, T&&>
    JobState(T&& v) : value(std::forward<T>(v)) {}

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <typename T>
    const T* get_if() const { return std::get_if<T>(&value); }

    // Job cards and the Processed column show this; a Failed chip never shows its text.
    Chip chip() const;

    bool operator==(const JobState&) const = default;

    Value value;
};

}  // namespace vesk
