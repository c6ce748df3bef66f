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
// yields the contained value (GNU statement expression, supported by g++ and clang). Each use
// has a name of its own, so a VESK_TRY inside another's expression shadows nothing.
#define VESK_TRY_CONCAT_(a, b) a##b
#define VESK_TRY_NAME_(n) VESK_TRY_CONCAT_(vesk_try_result_, n)

#define VESK_TRY(expr) VESK_TRY_AS_(expr, VESK_TRY_NAME_(__COUNTER__))
#define VESK_TRY_AS_(expr, name)                                   \
    ({                                                             \
        auto&& name = (expr);                                      \
        if (!name) return ::vesk::fail(std::move(name).error());   \
        std::move(name).value();                                   \
    })

// Same for Result<void> (or when the value is not needed).
#define VESK_TRY_VOID(expr) VESK_TRY_VOID_AS_(expr, VESK_TRY_NAME_(__COUNTER__))
#define VESK_TRY_VOID_AS_(expr, name)                              \
    do {                                                           \
        auto&& name = (expr);                                      \
        if (!name) return ::vesk::fail(std::move(name).error());   \
    } while (0)
