// SPDX-License-Identifier: MIT
#include "app/skin/Skin.h"

#include "app/skin/MenuBarPress.h"
#include "platform/raster/Font.h"
#include "platform/widgets/PlatformStyle.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QStyleFactory>

namespace {

// A resource that cannot be opened gives an empty array, which the callers take as no colours or
// no style sheet.
QByteArray readResource(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Sets each colour named after a palette role ("Window": "#e9e4da") in one group.
void setColors(QPalette& palette, QPalette::ColorGroup group, const QJsonObject& colors) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        bool known = false;
        const int role = roles.keyToValue(it.key().toLatin1().constData(), &known);
        // A key that names no palette role is skipped, so it leaves the other colours of its group
        // unaffected.
        if (known)
            palette.setColor(group, QPalette::ColorRole(role), QColor::fromString(it->toString()));
    }
}

// The skin's palette: "normal" colours for every state, then "disabled" ones over them.
QPalette skinPalette(const QStyle& style) {
    // Missing or malformed JSON gives an empty object, and the style's standard palette then stays
    // as it is.
    const QJsonObject groups =
        QJsonDocument::fromJson(readResource(QStringLiteral(":/skin/palette.json"))).object();
    QPalette palette = style.standardPalette();
    // QPalette::All writes the disabled group as well, so the "disabled" colours must follow or
    // they would be overwritten.
    setColors(palette, QPalette::All, groups[QStringLiteral("normal")].toObject());
    setColors(palette, QPalette::Disabled, groups[QStringLiteral("disabled")].toObject());
    return palette;
}

} // namespace

void applySkin(QApplication& application) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The application owns the style from here on. It is set before the palette, since skinPalette
    // starts from the standard palette of the style in force.
    QApplication::setStyle(new PlatformStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QApplication::setPalette(skinPalette(*QApplication::style()));
    actOnPressInMenuBars(application);
}

void applySkinStyleSheet(QApplication& application) {
    if (!application.styleSheet().isEmpty())
        return;
    // If the resource came back empty, the sheet would stay empty and the next call would read it
    // again.
    application.setStyleSheet(QString::fromUtf8(readResource(QStringLiteral(":/skin/skin.qss"))));
}

void applySkinFont() {
    // Starting from the current font keeps its size and weight; only the family changes.
    QFont font = QApplication::font();
    font.setFamily(systemFace(QStringLiteral("MS Sans Serif")));
    QApplication::setFont(font);
}
