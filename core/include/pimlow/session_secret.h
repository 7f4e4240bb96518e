// The key of the server's session-token hashes when nobody sets one: the desktop shell hands it to the
// server, and a server started alone falls back to the same, so tokens stay valid either way.
#pragma once

namespace pimlow {

inline constexpr char kDefaultSessionSecret[] = "pimlowlocalsessionsecretkey";

}  // namespace pimlow
