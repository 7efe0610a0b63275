#pragma once
// Opening an outbound link in the browser, behind a replaceable opener so tests can watch.
#include <QUrl>
#include <functional>

namespace platform {

using LinkOpener = std::function<bool(const QUrl&)>;

// Opens with the desktop's handler unless a test installed its own opener. Only http and https
// links are opened; anything else is refused.
bool openLink(const QUrl& url);
// Replaces the opener (pass {} to restore the desktop's). Returns the previous one.
LinkOpener setLinkOpener(LinkOpener opener);

}  // namespace platform
