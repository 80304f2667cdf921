// SPDX-License-Identifier: MIT
#include "platform/application/ErrorBox.h"

#include "platform/application/ApplicationTitle.h"
#include "platform/application/ModalWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

void showErrorBox(const QString& message) {
    // Queued, so the box's own event loop never runs inside the failed handler. The box stands
    // over the window whose handler failed: the editor or the About window, which are modal.
    QTimer::singleShot(0, qApp, [text = errorBoxText(message)] {
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok,
                        windowToBlock());
        keepModalInReach(box);
        box.exec();
    });
}
