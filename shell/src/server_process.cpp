/*
 * Holds at most one server handle behind a mutex; stop destroys it with the lock still held, so
 * pid and put wait meanwhile.
 */
#include "server_process.h"

namespace pimlow::shell {

// A handle already held is destroyed here, which stops its server.
void ServerProcess::put(std::unique_ptr<ServerHandle> handle) {
    std::lock_guard lock(mutex_);
    handle_ = std::move(handle);
}

bool ServerProcess::stop() {
    std::lock_guard lock(mutex_);
    auto taken = std::move(handle_);
    const bool had = taken != nullptr;
    taken.reset();  // kills and waits
    return had;
}

qint64 ServerProcess::pid() {
    std::lock_guard lock(mutex_);
    return handle_ ? handle_->pid() : 0;
}

}  // namespace pimlow::shell
