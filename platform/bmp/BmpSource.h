// SPDX-License-Identifier: MIT
#pragma once
// Inside the BMP reader: the file's bytes, taken part after part from its
// start, from memory, from an ordinary file or from a stream (a named pipe or
// a device). A source is read only as far as its parts need: what follows the
// pixel data is never read, and the unused part of a long info header and
// colour-table entries past the 256th are passed over (read through only
// where the source is a stream).

#include "platform/files/InputFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

class BmpSource {
public:
    virtual ~BmpSource() = default;

    // Exactly the next `size` bytes, valid until the next call; a part that
    // the source cuts short is "Stream read error".
    const uchar* take(qint64 size);
    // Passes over the next `size` bytes, which must be there.
    void skip(qint64 size);
    // As many of the next `size` bytes as the source holds (pixel data may end early).
    QByteArrayView takeUpTo(qint64 size) { return next(size); }
    // Passes over as many of the next `size` bytes as the source holds; how many.
    qint64 skipUpTo(qint64 size) { return pass(size); }

protected:
    // At most `size` of the next bytes, fewer only where the source ends;
    // valid until the next call.
    virtual QByteArrayView next(qint64 size) = 0;
    // Passes over at most `size` bytes, fewer only where the source ends, and
    // tells how many.
    virtual qint64 pass(qint64 size) = 0;
};

class MemoryBmpSource final : public BmpSource {
public:
    explicit MemoryBmpSource(QByteArrayView bytes) : bytes_(bytes) {}

private:
    QByteArrayView next(qint64 size) override;
    qint64 pass(qint64 size) override;

    QByteArrayView bytes_;
    qint64 position_ = 0;
};

// A file opened as Open opens it (platform/files/InputFile.h).
class FileBmpSource final : public BmpSource {
public:
    explicit FileBmpSource(const QString& fullPath);

private:
    QByteArrayView next(qint64 size) override;
    qint64 pass(qint64 size) override;

    InputFile file_;
    std::optional<qint64> remaining_; // of an ordinary file; a stream's is unknown
    QByteArray buffer_;
};
