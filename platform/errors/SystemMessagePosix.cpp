// SPDX-License-Identifier: MIT
#include "platform/errors/SystemMessage.h"

#include "platform/errors/Errors.h"

#include <cerrno>
#include <cstring>

// Takes the text from strerror, whose bytes are in the locale's encoding, hence fromLocal8Bit.
const int outOfMemoryCode = ENOMEM;

QString systemMessage(int errorCode) {
    return QString::fromLocal8Bit(std::strerror(errorCode));
}
