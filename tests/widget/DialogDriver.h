// SPDX-License-Identifier: MIT
#pragma once
// Drives a modal dialog from inside its exec(): the step runs once a dialog of
// exactly the class Dialog is the active modal window, and must close it. A step
// that fails, or forgets to close it, leaves nothing open behind it. And plays
// a Qt version whose dialogs name one of their parts otherwise.

#include <QApplication>
#include <QChildEvent>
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

// While it lives, a widget made anywhere that Qt names `name` is renamed
// "renamed-" + name at once, as a Qt version that calls that part otherwise.
class RenamedQtPart : public QObject {
public:
    explicit RenamedQtPart(const QString& name) : name_(name) { qApp->installEventFilter(this); }
    ~RenamedQtPart() override { qApp->removeEventFilter(this); }

    static QString renamed(const QString& name) { return QStringLiteral("renamed-") + name; }

protected:
    // Qt names a part just after making it, once it has its parent.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            connect(child, &QObject::objectNameChanged, this, [this, child](const QString& given) {
                if (given == name_)
                    child->setObjectName(renamed(given));
            });
        }
        return false;
    }

private:
    QString name_;
};
