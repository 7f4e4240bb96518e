// A bound on the password hashes waiting for the hashing threads. A full queue turns a request away
// at once instead of making it wait behind hundreds of others, and its last places are kept for
// names that have not failed, so that guessing under many names cannot lock out a user.
#pragma once

#include <memory>
#include <mutex>

namespace pimlow::server {

class HashingQueue {
public:
    HashingQueue(int places, int reserved) : places_(places), reserved_(reserved) {}
    HashingQueue(const HashingQueue&) = delete;
    HashingQueue& operator=(const HashingQueue&) = delete;

    // Held until its hash is done; the queue must outlive it.
    using Place = std::shared_ptr<void>;
    // A place, or none when the queue is full for this caller.
    Place enter(bool nameHasFailed);
    int waiting();

private:
    std::mutex mutex_;
    int used_ = 0;
    const int places_;
    const int reserved_;
};

}  // namespace pimlow::server
