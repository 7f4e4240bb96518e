/*
 * Turns paths into QString. The extended-length marker is dropped only from text that decoded
 * without loss.
 */
#include "path_text.h"

#include <QStringDecoder>

namespace pimlow::shell {
namespace {
const QString kMarker = QStringLiteral("\\\\?\\");
}

QString pathText(const QString& path) {
    // Example: the marker followed by C:\data becomes C:\data; any other path is returned
    // unchanged.
    return path.startsWith(kMarker) ? path.mid(kMarker.size()) : path;
}

QString pathText(const std::filesystem::path& path) {
#ifdef _WIN32
    const auto& native = path.native();
    QString text = QString::fromWCharArray(native.c_str(), static_cast<qsizetype>(native.size()));
    const bool valid = text.isValidUtf16();
    if (!valid) text = QString::fromUtf8(text.toUtf8());  // lone surrogates become replacement characters
#else
    const std::string& native = path.native();
    // Undecodable bytes become replacement characters, and hasError then keeps the marker in
    // place.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless);  // a cut-off sequence at the end is an error too
    QString text = decoder(QByteArrayView(native.data(), static_cast<qsizetype>(native.size())));
    const bool valid = !decoder.hasError();
#endif
    return valid ? pathText(text) : text;
}

}  // namespace pimlow::shell
