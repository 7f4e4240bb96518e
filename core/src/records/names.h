// Identifier tables shared by the parse and name functions.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pimlow::detail {

// The index in `names` is taken as the enumerator's value, so the table's order must match the
// enum's. Of duplicate names the first wins.
template <class E, std::size_t N>
std::optional<E> parseName(const std::array<std::string_view, N>& names, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

template <class E, std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, E value) {
    // Requires the enumerator's value to be below N.
    return names[static_cast<std::size_t>(value)];
}

}  // namespace pimlow::detail
