// Every query of the PostgreSQL store, by name: prepared once on each connection, on its first use.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pimlow::server {

const std::vector<std::pair<const char*, std::string>>& postgresStatements();

}  // namespace pimlow::server
