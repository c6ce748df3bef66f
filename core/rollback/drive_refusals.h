#pragma once
// What drives without the Linux extras refuse, told apart from a real failure. FAT and exFAT
// store no owners and no permission bits (fusefat answers ENOSYS to chmod), and many drives
// have no fallocate; none of that loses a byte, so those refusals are not failures.
#include <cerrno>

namespace vesk::rollback {

// A chmod or chown the drive cannot do: the file keeps the drive's own permissions.
inline bool is_unstorable_attribute(int error) {
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

// An fallocate the drive does not offer (as opposed to one it has no room for).
inline bool is_unsupported_allocation(int error) {
    return error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EPERM || error == EINVAL;
}

}  // namespace vesk::rollback
