// The operations that pages may ask of the shell, each checked against the permission table.
#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

namespace spdlog {
class logger;
}

namespace pimlow::shell {

class PageBridge : public QObject {
    Q_OBJECT
public:
    using PageUrl = std::function<QUrl()>;
    using Opener = std::function<bool(const QUrl&)>;

    // `pageUrl` names the page asking at the moment it asks; `opener` hands an address to the system.
    PageBridge(QString windowLabel, PageUrl pageUrl, Opener opener, std::shared_ptr<spdlog::logger> log,
               QObject* parent = nullptr);

public slots:
    // Opens `address` with the system's default handler when the table allows it; returns whether it did.
    bool open(const QString& address);

private:
    QString windowLabel_;
    PageUrl pageUrl_;
    Opener opener_;
    std::shared_ptr<spdlog::logger> log_;
};

}  // namespace pimlow::shell
