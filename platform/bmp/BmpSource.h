#pragma once
// Inside the BMP reader: the file's bytes, taken part after part from its
// start, from memory or straight from an open file. A file is read only as far
// as its parts need: what follows the pixel data, the unused part of a long
// info header and colour-table entries past the 256th are passed over.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class BmpSource {
public:
    virtual ~BmpSource() = default;

    qint64 length() const { return length_; }

    // Exactly the next `size` bytes, valid until the next call; a part that
    // the file cuts short is "Stream read error".
    const uchar* take(qint64 size);
    // Passes over the next `size` bytes, which must be there.
    void skip(qint64 size);
    // As many of the next `size` bytes as the file holds (pixel data may end early).
    QByteArrayView takeUpTo(qint64 size);

protected:
    void setLength(qint64 length) { length_ = length; }
    // At most `size` bytes from `position` on; fewer only if the file shrank.
    virtual QByteArrayView bytesAt(qint64 position, qint64 size) = 0;

private:
    void require(qint64 size) const;

    qint64 length_ = 0;
    qint64 position_ = 0;
};

class MemoryBmpSource final : public BmpSource {
public:
    explicit MemoryBmpSource(QByteArrayView bytes) : bytes_(bytes) { setLength(bytes.size()); }

private:
    QByteArrayView bytesAt(qint64 position, qint64 size) override;

    QByteArrayView bytes_;
};

// Opened for reading only, so others may go on reading the file; failing that,
// "Cannot open file" with the system's reason.
class FileBmpSource final : public BmpSource {
public:
    explicit FileBmpSource(const QString& fullPath);
    FileBmpSource(const FileBmpSource&) = delete;
    FileBmpSource& operator=(const FileBmpSource&) = delete;
    ~FileBmpSource() override;

private:
    QByteArrayView bytesAt(qint64 position, qint64 size) override;

    int fd_ = -1;
    QByteArray buffer_;
};
