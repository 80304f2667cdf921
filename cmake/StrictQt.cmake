# SPDX-License-Identifier: MIT
# Qt's strict macros for the program's own code (not its tests): no text or URL made from
# bytes without naming their encoding, no bytes taken from text, no narrowing connections,
# no foreach, nothing Qt deprecated by 6.4. Each production folder's CMakeLists.txt adds them.
set(INKFOLIO_STRICT_QT
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH QT_DISABLE_DEPRECATED_BEFORE=0x060400)
