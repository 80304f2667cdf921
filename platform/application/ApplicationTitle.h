// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The application's title as the desktop derives it from the executable: the
// file name up to its first full stop, every letter after the first in lower case.
QString applicationTitle();
QString titleFromFileName(const QString& fileName);
