#pragma once
// Result<T>: a value or the core Error, with a TRY helper that keeps propagation short.
//
//   Result<Header> read_header(Reader& r) {
//       auto pack = VESK_TRY(read_partition_pack(r));   // returns the error upward
//       ...
//   }
#include <expected>
#include <utility>

#include "core/error.h"

namespace vesk {

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }

}  // namespace vesk

// Evaluates a Result expression; on error returns it from the enclosing function, otherwise
// yields the contained value (GNU statement expression, supported by g++ and clang).
#define VESK_TRY(expr)                                                        \
    ({                                                                        \
        auto&& vesk_try_result_ = (expr);                                     \
        if (!vesk_try_result_) return ::vesk::fail(std::move(vesk_try_result_).error()); \
        std::move(vesk_try_result_).value();                                  \
    })

// Same for Result<void> (or when the value is not needed).
#define VESK_TRY_VOID(expr)                                                   \
    do {                                                                      \
        auto&& vesk_try_result_ = (expr);                                     \
        if (!vesk_try_result_) return ::vesk::fail(std::move(vesk_try_result_).error()); \
    } while (0)
