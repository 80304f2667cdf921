#pragma once
// Drives a modal dialog from inside its exec(): the step runs once a dialog of
// exactly the class Dialog is the active modal window, and must close it. A step
// that fails, or forgets to close it, leaves nothing open behind it.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

template <class Dialog> void whenShown(std::function<void(Dialog&)> step) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, step, tries = 0]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        const bool shown =
            modal && modal->isVisible() && modal->metaObject() == &Dialog::staticMetaObject;
        if (!shown && ++tries < 500)
            return;
        poll->stop();
        poll->deleteLater();
        if (!shown) {
            QTest::qFail("the dialog was never shown", __FILE__, __LINE__);
            return;
        }
        auto& dialog = static_cast<Dialog&>(*modal);
        step(dialog);
        if (dialog.isVisible()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("the step left the dialog open", __FILE__, __LINE__);
            dialog.reject();
        }
    });
    poll->start();
}
