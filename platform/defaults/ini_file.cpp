#include "platform/defaults/ini_file.h"

#include <QDataStream>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <memory>

namespace platform::inifile {

namespace {

bool isPlainKeyCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'
        || c == u'.';
}

bool isPlainKey(QStringView key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (!isPlainKeyCharacter(c.unicode()))
            return false;
    }
    return true;
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The text Qt's INI writer gives a value of these types, before escaping; nullopt for others.
std::optional<QString> valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            text = QStringLiteral("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("@ByteArray(") + QLatin1StringView(bytes) + u')';
    }
    case QMetaType::QDateTime: {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_6);
            stream << value;
        }
        return QStringLiteral("@DateTime(") + QLatin1StringView(bytes) + u')';
    }
    default:
        return std::nullopt;
    }
}

// Qt's escaping of a value text: C escapes, \x escapes for other control characters (and, in
// the typed forms, for everything past ASCII), a hex digit after a \x or \0 escape escaped too,
// other characters as UTF-8 through one stateful encoder (a surrogate waits there for the next
// character; one without its other half is replaced then, or dropped at the end), and quotes
// around a text with ; , = or a space at either end. ASCII skips the encoder while it holds
// nothing.
void appendEscaped(QByteArray& out, const QString& text)
{
    const bool typed = text.startsWith(QLatin1StringView("@ByteArray(")) || text.startsWith(QLatin1StringView("@Variant("))
                       || text.startsWith(QLatin1StringView("@DateTime("));
    const qsizetype start = out.size();
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    bool encoderHolds = false;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const auto hexEscape = [&out](char16_t c) {
        out += "\\x";
        out += QByteArray::number(uint(c), 16);
    };
    const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A run of printable ASCII right after nothing special is copied in one go (quotes and
        // backslashes escaped); it changes neither the encoder nor the hex-digit rule.
        if (!escapeNextIfDigit && !encoderHolds) {
            qsizetype end = i;
            qsizetype escapes = 0;
            for (; end < n; ++end) {
                const char16_t c = data[end];
                if (c < 0x20 || c > 0x7E)
                    break;
                if (c == u'"' || c == u'\\')
                    ++escapes;
                else if (c == u';' || c == u',' || c == u'=')
                    needsQuotes = true;
            }
            if (end > i) {
                const qsizetype at = out.size();
                out.resize(at + (end - i) + escapes);
                char* to = out.data() + at;
                for (qsizetype k = i; k < end; ++k) {
                    const char16_t c = data[k];
                    if (c == u'"' || c == u'\\')
                        *to++ = '\\';
                    *to++ = char(c);
                }
                i = end - 1;
                continue;
            }
        }
        const QChar qc(data[i]);
        const char16_t c = data[i];
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(c)) {
            hexEscape(c);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && typed)) {
                hexEscape(c);
                escapeNextIfDigit = true;
            } else if (typed || (c < 0x7F && !encoderHolds)) {
                out += char(c);
            } else {
                out += toUtf8(QStringView(&qc, 1));
                // A surrogate last in what the encoder was given may wait there for its other half.
                encoderHolds = QChar::isSurrogate(c);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A private temporary file beside the settings (a file the settings' own writes have room for),
// else in the temporary folder.
std::unique_ptr<QTemporaryFile> temporaryFor(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    QStringList bases;
    if (file && !file->fileName().isEmpty())
        bases << file->fileName();
    bases << QDir::tempPath() + QStringLiteral("/tamberplan-settings");
    for (const QString& base : std::as_const(bases)) {
        auto temporary = std::make_unique<QTemporaryFile>(base + QStringLiteral(".qt-XXXXXX"));
        // A file that could not be given its name (it may be created without one) is no use:
        // Qt's settings code opens files by name.
        if (temporary->open() && !temporary->fileName().isEmpty() && QFileInfo::exists(temporary->fileName()))
            return temporary;
    }
    return nullptr;
}

void readAll(const QString& path, QSettings::SettingsMap& map)
{
    QSettings settings(path, QSettings::IniFormat);
    // Like Qt's own format, whatever parsed is kept even when some line did not.
    for (const QString& key : settings.allKeys())
        map.insert(key, settings.value(key));
}

// Reading is Qt's own, on a copy of the bytes (its reader takes only a file, and the settings
// file itself is in the middle of its sync). Without room for a copy, the open file is read
// under another of its names.
bool readWithQt(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.isEmpty())
        return true;
    if (const auto copy = temporaryFor(device); copy && copy->write(bytes) == bytes.size() && copy->flush()) {
        copy->close();
        readAll(copy->fileName(), map);
        return true;
    }
    // (Qt keeps what it read under that name for a later reader of the same name, which it
    // trusts while size and modification time agree; this path is taken only without any room.)
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (!file || file->handle() < 0 || !QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        return false;
    readAll(QStringLiteral("/proc/self/fd/%1").arg(file->handle()), map);
    return true;
}

// Writing anything but the usual file is Qt's own too, into a copy whose bytes are then written.
bool writeWithQt(QIODevice& device, const QSettings::SettingsMap& map)
{
    const auto copy = temporaryFor(device);
    if (!copy)
        return false;
    copy->close();
    {
        QSettings settings(copy->fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile written(copy->fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = written.readAll();
    return device.write(bytes) == bytes.size();
}

bool write(QIODevice& device, const QSettings::SettingsMap& map)
{
    if (const auto bytes = fastBytes(map))
        return device.write(*bytes) == bytes->size();
    return writeWithQt(device, map);
}

QSettings::Format registered()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), readWithQt, write);
    return format;
}

// Whether the file holds only the [General] section with plain keys: a file Qt wrote with more
// sections keeps their order only through Qt's own format.
bool holdsOnlyPlainGeneralKeys(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return !file.exists();
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            if (line != "[General]")
                return false;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        const QByteArrayView key = equals < 0 ? QByteArrayView(line) : QByteArrayView(line).first(equals);
        for (const char c : key) {
            if (!isPlainKeyCharacter(char16_t(static_cast<unsigned char>(c))))
                return false;
        }
    }
    return true;
}

}  // namespace

std::optional<QByteArray> fastBytes(const QSettings::SettingsMap& map)
{
    QByteArray out;
    if (map.isEmpty())
        return out;
    qsizetype size = 16;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        size += it.key().size() + 8 + (it.value().typeId() == QMetaType::QString ? it.value().toString().size() : 32);
    out.reserve(size + size / 8);
    out += "[General]\n";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isPlainKey(it.key()))
            return std::nullopt;
        const auto text = valueText(it.value());
        if (!text)
            return std::nullopt;
        out += it.key().toLatin1();
        out += '=';
        appendEscaped(out, *text);
        out += '\n';
    }
    return out;
}

QSettings::Format formatFor(const QString& filePath)
{
    return holdsOnlyPlainGeneralKeys(filePath) ? registered() : QSettings::IniFormat;
}

}  // namespace platform::inifile
