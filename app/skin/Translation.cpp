#include "Skin.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

bool loadRussianTranslation(QApplication& application) {
    auto translator = std::make_unique<QTranslator>(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release(); // owned by the application from here on
    return true;
}
