// The loopback port for the server, and the memory of the last one.
#pragma once

#include <QString>
#include <optional>

namespace pimlow::shell {

// A port on 127.0.0.1 that nobody listens on right now: `preferred` when it is free, otherwise one the
// system assigns. The listener is closed again before this returns. Throws StartupError.
quint16 takeFreePort(std::optional<quint16> preferred);

// The interface's stored preferences belong to its origin, port included: reusing the last port keeps them.
std::optional<quint16> rememberedPort(const QString& dataDir);
void rememberPort(const QString& dataDir, quint16 port);

}  // namespace pimlow::shell
