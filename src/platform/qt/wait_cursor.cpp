/*
 * Sets the wait cursor on construction and restores the one before on destruction, so nested
 * WaitCursors stack.
 */
#include "wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace duskline::platform {

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace duskline::platform
