// SPDX-License-Identifier: MIT
#pragma once
// The program's language, set at start-up before any window is created.

class QApplication;

// Installs Qt's own Russian translation (qtbase_ru) with the few words it lacks, and makes Russian
// the default locale, so that the standard dialogs, the context menus of text fields and the
// message box buttons speak Russian. False if the translation is not found.
bool loadRussianTranslation(QApplication& application);
