// Paths of routes with ids in them, such as "/api/classes/{class}/members/{user}".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pimlow::server {

// The ids a path holds where its route's pattern has "{class}", "{user}" and "{assignment}".
struct PathIds {
    std::optional<std::int64_t> classId{};
    std::optional<std::int64_t> userId{};
    std::optional<std::int64_t> assignmentId{};

    bool operator==(const PathIds&) const = default;
};

// None unless `path` is `pattern` with each placeholder replaced by an id: decimal digits without a
// leading zero, from 1 to 2^53 (what JavaScript's numbers hold exactly). A pattern without
// placeholders matches only itself.
std::optional<PathIds> matchPath(std::string_view pattern, std::string_view path);

}  // namespace pimlow::server
