/*
 * Matches a request path against a route pattern segment by segment and reads a decimal id
 * wherever the pattern has a placeholder. nextSegment takes one segment off the pattern and off
 * the path in step, and idOf checks each id's digits and range.
 */
#include "api/route_path.h"

namespace pimlow::server {
namespace {

constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

std::optional<std::int64_t> idOf(std::string_view segment) {
    // More than 16 digits cannot be within 2^53, which itself has 16 digits. The length check also
    // keeps the running sum from overflowing.
    if (segment.empty() || segment.size() > 16 || segment.front() == '0') return std::nullopt;
    std::int64_t id = 0;
    for (char c : segment) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    if (id > kMaxId) return std::nullopt;
    return id;
}

// The next segment, without its leading '/'; the rest stays in `path`.
std::string_view nextSegment(std::string_view& path) {
    path.remove_prefix(1);
    const auto end = path.find('/');
    const std::string_view segment = path.substr(0, end);
    // At the last segment the rest becomes empty, which lets the caller's loop end.
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
    return segment;
}

}  // namespace

std::optional<PathIds> matchPath(std::string_view pattern, std::string_view path) {
    if (pattern.find('{') == std::string_view::npos) {
        return pattern == path ? std::optional(PathIds{}) : std::nullopt;
    }
    PathIds ids;
    while (!pattern.empty() || !path.empty()) {
        // A segment must start in both at once. A path with more or fewer segments than the
        // pattern runs one side out first and fails here.
        if (pattern.empty() || path.empty() || pattern.front() != '/' || path.front() != '/') return std::nullopt;
        const std::string_view expected = nextSegment(pattern);
        const std::string_view segment = nextSegment(path);
        std::optional<std::int64_t>* slot = expected == "{class}"        ? &ids.classId
                                            : expected == "{user}"       ? &ids.userId
                                            : expected == "{assignment}" ? &ids.assignmentId
                                                                         : nullptr;
        if (slot != nullptr) {
            auto id = idOf(segment);
            if (!id) return std::nullopt;
            *slot = id;
        } else if (expected != segment) {
            return std::nullopt;
        }
    }
    return ids;
}

}  // namespace pimlow::server
