// SPDX-License-Identifier: MIT
#include "app/skin/Translation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The words of the file dialog's type column that Qt's Russian translation leaves in English.
class FileTypeWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (QLatin1String(context) != QLatin1String("QAbstractFileIconProvider"))
            return {};
        const QLatin1String word(sourceText);
        if (word == QLatin1String("Folder"))
            return QStringLiteral("Папка");
        if (word == QLatin1String("Drive"))
            return QStringLiteral("Диск");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool loadRussianTranslation(QApplication& application) {
    // Dates, sizes and the file types named by the desktop's type database come out Russian too.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The translators are the application's children, deleted with it.
    auto* qtTexts = new QTranslator(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return qtTexts->load(QStringLiteral("qtbase_ru"), folder) &&
           QCoreApplication::installTranslator(qtTexts) &&
           QCoreApplication::installTranslator(new FileTypeWords(&application));
}
