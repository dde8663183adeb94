#pragma once

// A refusal of the record rules becomes the store's invalid-input error, its message unchanged.

#include "vantle/core/operations.hpp"
#include "vantle/rules/validate.hpp"

#include <type_traits>
#include <utility>

namespace vantle::core {

template <typename T> StoreResult<T> checked(rules::Checked<T> result) {
    if (!result) {
        return std::unexpected(StoreError::invalid(std::move(result.error().message)));
    }
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

} // namespace vantle::core
