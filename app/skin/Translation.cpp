#include "app/skin/Skin.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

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

bool install(std::unique_ptr<QTranslator> translator) {
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release(); // owned by the application from here on
    return true;
}

} // namespace

bool loadRussianTranslation(QApplication& application) {
    // Dates, sizes and the file types named by the desktop's type database come out Russian too.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto qtTexts = std::make_unique<QTranslator>(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtTexts->load(QStringLiteral("qtbase_ru"), folder) || !install(std::move(qtTexts)))
        return false;
    return install(std::make_unique<FileTypeWords>(&application));
}
