#include "page_bridge.h"

#include <spdlog/spdlog.h>

#include "permissions.h"

namespace pimlow::shell {

PageBridge::PageBridge(QString windowLabel, PageUrl pageUrl, Opener opener, std::shared_ptr<spdlog::logger> log,
                       QObject* parent)
    : QObject(parent),
      windowLabel_(std::move(windowLabel)),
      pageUrl_(std::move(pageUrl)),
      opener_(std::move(opener)),
      log_(std::move(log)) {}

bool PageBridge::open(const QString& address) {
    const QUrl page = pageUrl_();
    if (!isAllowed({windowLabel_, page, QStringLiteral("shell:open"), address})) {
        log_->warn("refused to open an address for {} in window \"{}\"", page.toDisplayString().toStdString(),
                   windowLabel_.toStdString());
        return false;
    }
    log_->info("opening {} with the system's handler", address.toStdString());
    return opener_(QUrl(address));
}

}  // namespace pimlow::shell
