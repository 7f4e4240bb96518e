// The server's side of the PostgreSQL module: found beside the running program, and refused clearly
// when it is missing, broken or of another build.
#include <dlfcn.h>

#include <string_view>

#include "store/postgres/postgres_module.h"

namespace pimlow::server {

std::variant<const PostgresModule*, std::string> loadPostgresModule(const std::filesystem::path& directory) {
    const std::filesystem::path file = directory / kPostgresModuleFile;
    const std::string where = "the PostgreSQL store " + file.string();
    // Every symbol resolved now: a module that does not fit this server fails here, not mid-request.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        return where + " cannot be loaded (" + (why != nullptr ? why : "no reason given") +
               "); it is installed with pimlow-server";
    }
    using Entry = const PostgresModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kPostgresModuleEntry));
    if (entry == nullptr) return where + " is not Pimlow's PostgreSQL store";
    const PostgresModule* module = entry();
    if (std::string_view(module->serverVersion) != PIMLOW_VERSION) {
        return where + " belongs to pimlow-server " + module->serverVersion + ", not to this " PIMLOW_VERSION;
    }
    return module;
}

}  // namespace pimlow::server
