// The memory of the last run's port.
#pragma once

#include <QString>
#include <optional>

namespace pimlow::shell {

// The interface's stored preferences belong to its origin, port included: reusing the last port keeps them.
std::optional<quint16> rememberedPort(const QString& dataDir);
void rememberPort(const QString& dataDir, quint16 port);

}  // namespace pimlow::shell
