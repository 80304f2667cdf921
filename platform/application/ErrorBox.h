// SPDX-License-Identifier: MIT
#pragma once
// The application's default error handler: an error raised inside an event
// handler ends that handler and is shown in one message box, after which the
// program goes on with whatever state the handler left.

#include "platform/errors/Errors.h"

#include <QWidget>
#include <exception>

// Shows the error box for message once the current handler has returned.
void showErrorBox(const QString& message);

// Runs a handler body; exceptions never unwind into Qt's own frames.
template <typename Handler> void guarded(Handler&& handler) {
    try {
        handler();
    } catch (const PlatformError& error) {
        showErrorBox(error.message());
    } catch (const std::exception& error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
}
