/*
 * Opens web links through one process-wide opener, falling back to the desktop's handler when none
 * is set.
 */
#include "platform/ui/link_opener.h"

#include <QDesktopServices>

namespace platform {

namespace {
LinkOpener& currentOpener()
{
    static LinkOpener opener;
    return opener;
}
}  // namespace

bool openLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http"))
        return false;
    if (currentOpener())
        return currentOpener()(url);
    return QDesktopServices::openUrl(url);
}

LinkOpener setLinkOpener(LinkOpener opener)
{
    // The old opener is moved out first, because the next line overwrites its slot.
    LinkOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

}  // namespace platform
