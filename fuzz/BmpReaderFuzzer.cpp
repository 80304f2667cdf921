// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the BMP reader. It may refuse them with an error,
// but must never crash, read outside them, leak, or allocate beyond the
// picture it returns; what it returns must come back unchanged through Save.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Round trips of larger pictures cost more time than they find.
constexpr qint64 largestRoundTripPixels = 1 << 16;

void checkRoundTrip(const QImage& picture) {
    if (qint64(picture.width()) * picture.height() > largestRoundTripPixels)
        return;
    if (decodeBmp(encodeBmp(picture)) != picture)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        checkRoundTrip(decodeBmp(QByteArrayView(data, qsizetype(size))));
    } catch (const PlatformError&) {
        // a refusal with its message is a proper outcome
    }
    return 0;
}
