// Ends the event loop normally on SIGTERM, SIGINT or SIGHUP, so that the server is stopped and the web
// profile is written out as after a close.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace pimlow::shell {

class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    QuitOnSignal();
    ~QuitOnSignal() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pimlow::shell
