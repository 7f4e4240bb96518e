// A logger named like the shell's that keeps its records for the tests to read.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pimlow::shell::testing {

struct Record {
    spdlog::level::level_enum level;
    std::string logger;
    std::string text;
    bool operator==(const Record&) const = default;
};

class CapturedLog {
public:
    CapturedLog() : sink_(std::make_shared<Sink>()), log_(std::make_shared<spdlog::logger>("app_lib", sink_)) {
        log_->set_level(spdlog::level::info);
    }
    std::shared_ptr<spdlog::logger> logger() const { return log_; }
    std::vector<Record> records() const {
        std::lock_guard lock(sink_->recordsMutex);
        return sink_->records;
    }
    // Records whose text starts with `prefix`.
    std::vector<Record> startingWith(const std::string& prefix) const {
        std::vector<Record> found;
        for (const auto& record : records()) {
            if (record.text.rfind(prefix, 0) == 0) found.push_back(record);
        }
        return found;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex recordsMutex;
        std::vector<Record> records;
        void sink_it_(const spdlog::details::log_msg& message) override {
            std::lock_guard lock(recordsMutex);
            records.push_back({message.level, std::string(message.logger_name.begin(), message.logger_name.end()),
                               std::string(message.payload.begin(), message.payload.end())});
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> log_;
};

}  // namespace pimlow::shell::testing
