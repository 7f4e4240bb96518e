// Writing the wire form: what the core hands to JavaScript and to the server's clients.
#pragma once

#include <optional>

#include "pimlow/pitch.h"

namespace pimlow::detail {

// None is written as null.
template <class J = WireJson, class T>
J orNull(const std::optional<T>& value) {
    return value ? J(*value) : J(nullptr);
}

}  // namespace pimlow::detail
