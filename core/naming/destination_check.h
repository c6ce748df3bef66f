#pragma once
// The part of the conflict check that depends on the target folder's file system: names it
// does not allow, and targets that differ only in letter case where case is not told apart.
// The plan check hands it every item in plan order, with the rules of the item's folder.
//
//   DestinationCheck destination(plan.size());
//   for (i ...) if (destination_matters(rules)) destination.check(i, target, folder, name, rules, conflicts, &marked);
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/naming/conflict.h"
#include "core/naming/destination_rules.h"
#include "core/naming/text_table.h"

namespace vesk {

class DestinationCheck {
public:
    explicit DestinationCheck(std::size_t items) : first_folded_(items) {}

    // Adds item i's problems to `conflicts`: RefusedName when `rules` do not allow `name`,
    // CaseOnlyDuplicate when an earlier item in the same folder has a target that differs
    // from this one only in letter case and `rules` ignore case. `target` is the item's whole
    // target, `folder` and `name` its two parts. `marked`, when given, is set for item i and
    // for the earlier item it clashes with.
    void check(std::size_t i, std::string_view target, std::string_view folder, std::string_view name,
               const DestinationRules& rules, std::vector<Conflict>& conflicts, std::vector<char>* marked);

private:
    struct First {
        std::size_t item;
        std::string target;
    };
    TextTable<std::size_t> first_folded_;  // folder + folded name -> index into firsts_
    std::deque<std::string> keys_;
    std::deque<First> firsts_;
};

// Whether check() can find anything under `rules` (most folders are on disks that take every
// name and keep case apart, and cost the check nothing more).
inline bool destination_matters(const DestinationRules& rules) { return rules.windows_names || rules.case_insensitive; }

// Whether `target` names the file at `path` itself under `rules`: the same folder text and,
// where case is not told apart, names equal once folded (a rename that would change only case).
bool names_same_file(std::string_view target, std::string_view path, const DestinationRules& rules);

}  // namespace vesk
