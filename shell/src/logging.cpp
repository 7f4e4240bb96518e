/*
 * Sets up the one "app_lib" logger, which writes to standard output from its first use and also to
 * a private rotating file once initLogging runs. Qt's own messages are sent into the same logger
 * by the handler that initLogging installs. logFilePath reports the file only after initLogging
 * has set it.
 */
#include "logging.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <QDir>
#include <QFile>

#include "private_files.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pimlow::shell {
namespace {

constexpr char kLoggerName[] = "app_lib";
constexpr char kPattern[] = "%Y-%m-%dT%H:%M:%S.%e %^%l%$ [%n] %v";
// Each file rotates at 2 MiB, and three rotated files are kept besides the current one.
constexpr std::size_t kFileBytes = 2 * 1024 * 1024;
constexpr std::size_t kFiles = 3;

// A function-local static, so the path exists before first use; it stays empty until initLogging
// assigns it.
QString& currentLogFile() {
    static QString path;
    return path;
}

// Maps each Qt message type to an spdlog level; any other type logs at info.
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
    // A static built by a lambda, so the logger is made once, on the first call.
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

std::shared_ptr<spdlog::sinks::sink> privateRotatingFile(const QString& path, std::size_t bytes, std::size_t files) {
    spdlog::file_event_handlers handlers;
    // Every rotation opens a new file, so each one is closed to others as it opens, not once at start-up.
    handlers.after_open = [](const spdlog::filename_t&, [[maybe_unused]] std::FILE* file) {
#ifdef Q_OS_UNIX
        ::fchmod(::fileno(file), S_IRUSR | S_IWUSR);
#endif
    };
    auto sink =
        std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.toStdString(), bytes, files, false, handlers);
    // Files rotated by an earlier version were made under the umask.
    for (std::size_t i = 1; i <= files; ++i) {
        const QString rotated =
            QString::fromStdString(spdlog::sinks::rotating_file_sink_mt::calc_filename(path.toStdString(), i));
        if (QFile::exists(rotated)) makePrivate(rotated);
    }
    return sink;
}

void initLogging(const QString& logDir) {
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(logDir)) throw std::runtime_error("cannot create the log directory " + logDir.toStdString());
    makePrivate(logDir);
    const QString path = QDir(logDir).filePath(QStringLiteral("pimlow.log"));
    auto sink = privateRotatingFile(path, kFileBytes, kFiles);
    sink->set_pattern(kPattern);
    appLog()->sinks().push_back(sink);
    // Set only after the sink is in place, so a path is never reported for a file the log does not
    // write.
    currentLogFile() = path;
    // Installed last, so Qt messages from here on also reach the file.
    qInstallMessageHandler(qtMessage);
}

QString logFilePath() {
    return currentLogFile();
}

}  // namespace pimlow::shell
