// SPDX-License-Identifier: MIT
#include "platform/bmp/BmpSource.h"

#include "platform/errors/Errors.h"

#include <algorithm>

namespace {

// A stream's bytes arrive in pieces of at most this size, so that a short
// stream costs what it delivers, not what its headers announce.
constexpr qint64 streamPiece = 64 * 1024;

} // namespace

const uchar* BmpSource::take(qint64 size) {
    const QByteArrayView part = next(size);
    if (part.size() != size)
        throw PlatformError(Messages::streamReadError);
    return reinterpret_cast<const uchar*>(part.data());
}

void BmpSource::skip(qint64 size) {
    if (pass(size) != size)
        throw PlatformError(Messages::streamReadError);
}

QByteArrayView MemoryBmpSource::next(qint64 size) {
    const qint64 start = position_;
    return bytes_.sliced(start, pass(size));
}

qint64 MemoryBmpSource::pass(qint64 size) {
    const qint64 passed = std::min(size, bytes_.size() - position_);
    position_ += passed;
    return passed;
}

FileBmpSource::FileBmpSource(const QString& fullPath)
    : file_(fullPath), remaining_(file_.length()) {}

// An ordinary file holds what its length says; a stream's buffer grows as
// its bytes come.
QByteArrayView FileBmpSource::next(qint64 size) {
    if (remaining_)
        size = std::min(size, *remaining_);
    qint64 filled = 0;
    do {
        buffer_.resize(remaining_ ? size : std::min(size, filled + std::max(filled, streamPiece)));
        filled += file_.read(buffer_.data() + filled, buffer_.size() - filled);
    } while (filled == buffer_.size() && filled < size);
    if (remaining_)
        *remaining_ -= filled;
    return QByteArrayView(buffer_).first(filled);
}

// An ordinary file is passed over without reading; a stream is read through.
qint64 FileBmpSource::pass(qint64 size) {
    if (remaining_) {
        const qint64 passed = std::min(size, *remaining_);
        file_.seekForward(passed);
        *remaining_ -= passed;
        return passed;
    }
    qint64 passed = 0;
    while (passed < size) {
        const qint64 piece = std::min(size - passed, streamPiece);
        const qint64 got = next(piece).size();
        passed += got;
        if (got < piece)
            break;
    }
    return passed;
}
