// A bound on the password hashes waiting for the hashing threads. A full queue turns a request away
// at once instead of making it wait behind hundreds of others. Its last places are kept for log-ins
// that are most likely their owner's, and no client address holds more than a few places, so that
// neither a flood of guesses nor one busy address can lock everyone else out.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pimlow::server {

class HashingQueue {
public:
    HashingQueue(int places, int reserved, int perAddress)
        : places_(places), reserved_(reserved), perAddress_(perAddress) {}
    HashingQueue(const HashingQueue&) = delete;
    HashingQueue& operator=(const HashingQueue&) = delete;

    // Held until its hash is done; the queue must outlive it.
    using Place = std::shared_ptr<void>;
    // A place for a hash asked from `address` (its addressKey()), or none when the queue is full for
    // this caller. `likelyOwner`: a log-in to an account whose password has not failed from this
    // address, or a signed-in user checking their own password; only those take the reserved places.
    Place enter(const std::string& address, bool likelyOwner);
    int waiting();

private:
    std::mutex mutex_;
    int used_ = 0;
    std::unordered_map<std::string, int> byAddress_;
    const int places_;
    const int reserved_;
    const int perAddress_;
};

}  // namespace pimlow::server
