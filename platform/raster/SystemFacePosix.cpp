// SPDX-License-Identifier: MIT
#include "platform/raster/Font.h"

#include <QHash>
#include <fontconfig/fontconfig.h>

// Asks fontconfig which family best matches a name and caches the answer under the name asked for,
// so repeats skip the matching.
QString systemFace(const QString& family) {
    static QHash<QString, QString> faces;
    if (const auto known = faces.constFind(family); known != faces.cend())
        return *known;
    // Without a match the name itself is the answer, cached like any other.
    QString face = family;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    // FcFontMatch needs both substitutions made on the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        // The string belongs to match, so it is copied before match is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            face = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    faces.insert(family, face);
    return face;
}
