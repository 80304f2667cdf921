// SPDX-License-Identifier: MIT
#include "about/AuthorContact.h"

// The address is escaped first and then parsed as already encoded, so "a,b@c" gives
// "mailto:a%2Cb@c" and its "%" is not escaped again.
QUrl mailtoLink(const QString& address) {
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(address, "@"), QUrl::StrictMode);
}
