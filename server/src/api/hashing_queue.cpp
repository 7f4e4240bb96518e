#include "api/hashing_queue.h"

namespace pimlow::server {

HashingQueue::Place HashingQueue::enter(bool nameHasFailed) {
    std::lock_guard lock(mutex_);
    if (used_ >= (nameHasFailed ? places_ - reserved_ : places_)) return nullptr;
    ++used_;
    return Place(this, [](HashingQueue* queue) {
        std::lock_guard released(queue->mutex_);
        --queue->used_;
    });
}

int HashingQueue::waiting() {
    std::lock_guard lock(mutex_);
    return used_;
}

}  // namespace pimlow::server
