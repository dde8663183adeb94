#pragma once

// Early return for std::expected: a failure travels up to the caller unchanged, a value is unwrapped in
// place. Plain declarations rather than statement expressions, so they stay standard C++.

#include <expected>
#include <utility>

// Declares `var` holding the value of `expr`, or returns the error of `expr` from the enclosing function.
#define VANTLE_TRY(var, expr)                                                                                \
    auto var##_or_error = (expr);                                                                            \
    if (!var##_or_error) {                                                                                   \
        return std::unexpected(std::move(var##_or_error).error());                                           \
    }                                                                                                        \
    auto var = std::move(*var##_or_error) /* NOLINT(bugprone-macro-parentheses): `var` names a declaration   \
                                           */

// Returns the error of `expr` from the enclosing function; a value is dropped.
#define VANTLE_TRY_VOID(expr)                                                                                \
    do {                                                                                                     \
        if (auto vantle_try_result = (expr); !vantle_try_result) {                                           \
            return std::unexpected(std::move(vantle_try_result).error());                                    \
        }                                                                                                    \
    } while (false)
