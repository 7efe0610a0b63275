#include "platform/notifications/desktop_notify_call.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QVariantMap>

namespace platform {

namespace {

// Servers show the title on one or two lines of a bubble some 350 to 400 pixels wide, about fifty
// characters a line, and the body on a few lines more: all of it only in an expanded bubble or in
// their history, where a body of ten such lines is already long. Texts are cut past that, so that
// nothing a server shows is lost, while a title of 100 KB or a body of 1 MB no longer travels the
// bus whole to be kept in the history and laid out at every showing. Counted in characters as a
// reader sees them (grapheme clusters), the "…" included.
constexpr qsizetype kTitleLimit = 100;
constexpr qsizetype kBodyLimit = 500;

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Control characters out (the bus would end the text at a NUL, and a BEL or an escape sequence is
// nothing to show), a tab as a space, and each line break (CR LF counting as one) as `lineBreak`.
QString withoutControlCharacters(QStringView text, QChar lineBreak)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += lineBreak;
        } else if (c == u'\t') {
            out += u' ';
        } else if (c >= 0x20 && (c < 0x7F || c > 0x9F)) {
            out += QChar(c);
        }
    }
    return out;
}

// At most `limit` characters: a longer text keeps its first `limit` - 1 (and no space at their
// end) and ends in "…".
QString cutToLimit(QString text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    for (qsizetype count = 0; count < limit; ++count) {
        const qsizetype next = characters.toNextBoundary();
        if (next < 0 || next == text.size())
            return text;  // no more than `limit` characters after all
        if (count == limit - 2)
            cut = next;
    }
    text.truncate(cut);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text + QChar(0x2026);
}

}  // namespace

QString desktopNotificationTitle(const QString& title)
{
    return cutToLimit(withoutControlCharacters(title, u' '), kTitleLimit);
}

QString desktopNotificationBody(const QString& body, const QStringList& capabilities)
{
    // Cut before escaping, so that no escape is cut in two.
    const QString text = cutToLimit(withoutControlCharacters(body, u'\n'), kBodyLimit);
    return capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
}

bool offersDefaultAction(const QStringList& capabilities)
{
    return capabilities.contains(QStringLiteral("actions"));
}

QDBusMessage desktopCapabilitiesCall()
{
    return QDBusMessage::createMethodCall(QLatin1String(kDesktopNotificationsService),
                                          QLatin1String(kDesktopNotificationsPath),
                                          QLatin1String(kDesktopNotificationsInterface),
                                          QStringLiteral("GetCapabilities"));
}

QDBusMessage desktopNotifyCall(const NotificationContent& content, bool withSound, const QStringList& capabilities)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kDesktopNotificationsService),
                                                       QLatin1String(kDesktopNotificationsPath),
                                                       QLatin1String(kDesktopNotificationsInterface),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(kDesktopEntryId));
    if (withSound && content.defaultSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    QStringList actions;
    if (offersDefaultAction(capabilities)) {
        // Most servers show no label for the default action; those that list every action show it
        // as a button.
        actions << QLatin1String(kDefaultAction)
                << QCoreApplication::translate("DesktopNotification", "Open TamberPlan");
    }
    call << QStringLiteral("TamberPlan") << uint(0) << QLatin1String(kDesktopEntryId)
         << desktopNotificationTitle(content.title) << desktopNotificationBody(content.body, capabilities) << actions
         << hints << int(-1);
    return call;
}

}  // namespace platform
