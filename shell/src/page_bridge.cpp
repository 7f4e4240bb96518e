/*
 * Exposes the server state and MIDI data to the page and carries out its requests. Each check
 * calls isAllowed with the window label and the page address fetched at that moment, so a page
 * that has navigated elsewhere loses access at once. Setters emit their change signal only when
 * the value differs. The MIDI getters report nothing to a page that is not allowed midi:listen.
 */
#include "page_bridge.h"

#include <spdlog/spdlog.h>

#include "identity.h"
#include "permissions.h"

namespace pimlow::shell {

PageBridge::PageBridge(QString windowLabel, PageUrl pageUrl, Opener opener, Restarter restarter,
                       std::shared_ptr<spdlog::logger> log, QObject* parent)
    : QObject(parent),
      windowLabel_(std::move(windowLabel)),
      pageUrl_(std::move(pageUrl)),
      opener_(std::move(opener)),
      restarter_(std::move(restarter)),
      log_(std::move(log)) {}

QString PageBridge::serverState() const {
    switch (serverState_) {
        case ServerState::Running: return QStringLiteral("running");
        case ServerState::Ended: return QStringLiteral("ended");
        case ServerState::Restarting: return QStringLiteral("restarting");
    }
    // Reached only for a value outside the enumeration, which is treated as running.
    return QStringLiteral("running");
}

void PageBridge::setServerState(ServerState state) {
    if (state == serverState_) return;
    serverState_ = state;
    emit serverStateChanged();
}

QStringList PageBridge::midiInputs() const {
    // A page not allowed to hear keyboards sees an empty list, however many keyboards are
    // connected.
    return isAllowed({windowLabel_, pageUrl_(), QStringLiteral("midi:listen"), QString()}) ? midiInputs_
                                                                                           : QStringList();
}

void PageBridge::setMidiInputs(const QStringList& names) {
    if (names == midiInputs_) return;
    midiInputs_ = names;
    emit midiInputsChanged();
}

bool PageBridge::midiSequencer() const {
    // A page without midi:listen is told false, as if no sequencer were present.
    return midiSequencer_ && isAllowed({windowLabel_, pageUrl_(), QStringLiteral("midi:listen"), QString()});
}

void PageBridge::setMidiSequencer(bool present) {
    if (present == midiSequencer_) return;
    midiSequencer_ = present;
    emit midiSequencerChanged();
}

// Checked quietly: a keyboard played while another page shows is no request of that page's.
void PageBridge::passMidiMessage(const QList<int>& message) {
    if (!isAllowed({windowLabel_, pageUrl_(), QStringLiteral("midi:listen"), QString()})) return;
    QVariantList bytes;
    for (int byte : message) bytes << byte;
    emit midiMessage(bytes);
}

// Logs each refusal with the page's address and window label; the what argument is the phrase used
// in that log line.
bool PageBridge::allowed(const QString& operation, const QString& argument, const std::string& what) {
    const QUrl page = pageUrl_();
    if (isAllowed({windowLabel_, page, operation, argument})) return true;
    log_->warn("refused {} for {} in window \"{}\"", what, page.toDisplayString().toStdString(),
               windowLabel_.toStdString());
    return false;
}

bool PageBridge::open(const QString& address) {
    if (!allowed(QStringLiteral("shell:open"), address, "to open an address (" + address.toStdString() + ")"))
        return false;
    log_->info("opening {} with the system's handler", address.toStdString());
    return opener_(QUrl(address));
}

bool PageBridge::restartServer() {
    if (!allowed(QStringLiteral("shell:spawn"), QString::fromLatin1(identity::kServerName), "to restart the server"))
        return false;
    // Checked after the permission, so only an ended server is restarted. While the server is
    // running or restarting, the request returns false with no log line.
    if (serverState_ != ServerState::Ended) return false;
    log_->info("the page asked to restart the server");
    restarter_();
    return true;
}

}  // namespace pimlow::shell
