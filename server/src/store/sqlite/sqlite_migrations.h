// The SQLite store's schema, a step per version; the PostgreSQL store has the same steps in its dialect.
#pragma once

#include <string>
#include <vector>

namespace pimlow::server {

// Each step moves the schema one version up; never edit a released step, add a new one.
const std::vector<std::string>& sqliteMigrations();

}  // namespace pimlow::server
