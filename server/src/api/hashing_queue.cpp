/*
 * Hands out counted places under one mutex. enter checks both the total and the caller's address,
 * and the returned pointer's deleter gives both back. It drops an address's entry once it reaches
 * zero, so the map holds only addresses with places in use.
 */
#include "api/hashing_queue.h"

namespace pimlow::server {

HashingQueue::Place HashingQueue::enter(const std::string& address, bool likelyOwner) {
    std::lock_guard lock(mutex_);
    if (used_ >= (likelyOwner ? places_ : places_ - reserved_)) return nullptr;
    int& fromAddress = byAddress_[address];
    if (fromAddress >= perAddress_) return nullptr;
    ++fromAddress;
    ++used_;
    return Place(this, [this, address](HashingQueue*) {
        std::lock_guard released(mutex_);
        --used_;
        if (--byAddress_[address] == 0) byAddress_.erase(address);
    });
}

int HashingQueue::waiting() {
    std::lock_guard lock(mutex_);
    return used_;
}

}  // namespace pimlow::server
