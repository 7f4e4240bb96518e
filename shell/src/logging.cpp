#include "logging.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <QDir>

namespace pimlow::shell {
namespace {

constexpr char kLoggerName[] = "app_lib";
constexpr char kPattern[] = "%Y-%m-%dT%H:%M:%S.%e %^%l%$ [%n] %v";
constexpr std::size_t kFileBytes = 2 * 1024 * 1024;
constexpr std::size_t kFiles = 3;

void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    auto level = spdlog::level::info;
    switch (type) {
        case QtDebugMsg: level = spdlog::level::debug; break;
        case QtInfoMsg: level = spdlog::level::info; break;
        case QtWarningMsg: level = spdlog::level::warn; break;
        case QtCriticalMsg: level = spdlog::level::err; break;
        case QtFatalMsg: level = spdlog::level::critical; break;
    }
    appLog()->log(level, "[qt] {}", message.toStdString());
}

}  // namespace

std::shared_ptr<spdlog::logger> appLog() {
    static const std::shared_ptr<spdlog::logger> log = [] {
        auto created =
            std::make_shared<spdlog::logger>(kLoggerName, std::make_shared<spdlog::sinks::stdout_color_sink_mt>());
        created->set_pattern(kPattern);
        created->set_level(spdlog::level::info);
        created->flush_on(spdlog::level::info);  // a crash or a kill must not eat the last records
        return created;
    }();
    return log;
}

void initLogging(const QString& logDir) {
    if (!QDir().mkpath(logDir)) throw std::runtime_error("cannot create the log directory " + logDir.toStdString());
    const auto file = (QDir(logDir).filePath(QStringLiteral("pimlow.log"))).toStdString();
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, kFileBytes, kFiles);
    sink->set_pattern(kPattern);
    appLog()->sinks().push_back(sink);
    qInstallMessageHandler(qtMessage);
}

}  // namespace pimlow::shell
