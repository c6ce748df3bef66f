/*
 * Finds names a file system refuses and targets that fold to the same name in one folder. Each
 * check adds to the keys and first targets kept from earlier calls, so the item seen first is the
 * one later clashes are reported against.
 */
#include "core/naming/destination_check.h"

namespace vesk {

namespace {

struct Parts {
    std::string_view folder, name;
};

Parts split(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {{}, path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

void DestinationCheck::check(std::size_t i, std::string_view target, std::string_view folder, std::string_view name,
                             const DestinationRules& rules, std::vector<Conflict>& conflicts,
                             std::vector<char>* marked) {
    if (auto why = refused_name_reason(name, rules)) {
        conflicts.push_back(Conflict{ConflictKind::RefusedName, i, std::string(target), 0, std::move(*why), rules.file_system});
        if (marked) (*marked)[i] = 1;
    }
    // A refused name does not end the check, so one item can get both kinds of conflict.
    if (!rules.case_insensitive) return;
    // Only the name is folded: "Clip.mxf" and "CLIP.mxf" in "/a" both give "/a/CLIP.MXF", while
    // "/A" stays another folder.
    std::string key(folder);
    key.push_back('/');
    key += fold_case(name);
    // A deque leaves its elements in place when it grows at the end, so views of earlier keys stay
    // valid.
    const std::string_view kept = keys_.emplace_back(std::move(key));
    const std::size_t* earlier = first_folded_.insert(kept, firsts_.size());
    if (!earlier) {
        firsts_.push_back(First{i, std::string(target)});
        return;
    }
    // An equal key is already held, so this one goes and kept must not be read afterwards.
    keys_.pop_back();
    const First& first = firsts_[*earlier];
    // The same target exactly is a duplicate the plan check reports already.
    if (split(first.target).name == name) return;
    conflicts.push_back(Conflict{ConflictKind::CaseOnlyDuplicate, i, std::string(target), 0, first.target, rules.file_system});
    if (marked) (*marked)[i] = (*marked)[first.item] = 1;
}

bool names_same_file(std::string_view target, std::string_view path, const DestinationRules& rules) {
    if (target == path) return true;
    if (!rules.case_insensitive) return false;
    const Parts a = split(target), b = split(path);
    return a.folder == b.folder && fold_case(a.name) == fold_case(b.name);
}

}  // namespace vesk
