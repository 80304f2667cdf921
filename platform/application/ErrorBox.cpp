#include "platform/application/ErrorBox.h"

#include "platform/application/ApplicationTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

void showErrorBox(const QString& message) {
    // Queued, so the box's own event loop never runs inside the failed handler.
    QTimer::singleShot(0, qApp, [text = errorBoxText(message)] {
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    });
}
