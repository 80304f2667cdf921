// SPDX-License-Identifier: MIT
// Types each argument into a fresh width field, with the application's default
// locale Russian as the program makes it, and prints what the field then holds,
// one line each. SpinEditTest runs it in the environments of different users.

#include "platform/widgets/SpinEdit.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    int qtArgc = 1; // the arguments are texts to type, not Qt's options
    QApplication application(qtArgc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (int i = 1; i < argc; ++i) {
        SpinEdit field;
        field.setText({});
        QTest::keyClicks(&field, QString::fromUtf8(argv[i]));
        std::printf("%s\n", qPrintable(field.text()));
    }
    return 0;
}
