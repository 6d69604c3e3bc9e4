/*
 * Hands the address to the desktop's own handler and reports whether that succeeded.
 */
#include "desktop_browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace duskline::platform {

bool open_in_desktop_browser(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace duskline::platform
