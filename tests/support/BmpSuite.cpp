// SPDX-License-Identifier: MIT
#include "tests/support/BmpSuite.h"

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>
#include <QtEndian>
#include <stdexcept>

namespace {

// Tests read the table while their parameters are set up, before any other
// static of this file might be.
constexpr char tablePath[] = INKFOLIO_TEST_DATA "/bmpsuite.csv";
// Written by writeSuiteTable and compared whole by readSuiteTable, so a changed column must change
// here, in parsedLine and in tableLine together.
constexpr char tableHeading[] = "file,check,reference,outcome,pixels,note";

// Empty fields are kept by the split and count: "a.bmp,error,,text,," still gives six. A blank
// line gives one and throws.
SuiteFile parsedLine(const QString& line) {
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() != 6)
        throw std::runtime_error("bmpsuite.csv: not six fields: " + line.toStdString());
    QString outcome = fields[3];
    outcome.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return {fields[0], fields[1], fields[2], outcome, fields[4], fields[5]};
}

// The inverse of parsedLine. Nothing is quoted, so a comma within a field would make the next read
// throw.
QString tableLine(const SuiteFile& file) {
    QString outcome = file.outcome;
    outcome.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    return QStringList{file.name, file.check, file.reference, outcome, file.digest, file.note}.join(
        QLatin1Char(','));
}

} // namespace

QString corpusPath(const QString& name) {
    return QStringLiteral(INKFOLIO_TEST_DATA "/bmpsuite/") + name;
}

std::vector<SuiteFile> readSuiteTable() {
    QFile file(QString::fromUtf8(tablePath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(std::string("cannot read ") + tablePath);
    QTextStream in(&file);
    if (in.readLine() != QLatin1String(tableHeading))
        throw std::runtime_error("bmpsuite.csv: the first line is not the heading");
    std::vector<SuiteFile> files;
    while (!in.atEnd())
        files.push_back(parsedLine(in.readLine()));
    return files;
}

// Opening truncates the old table, so the caller passes every entry, not just the changed ones.
void writeSuiteTable(const std::vector<SuiteFile>& files) {
    QFile file(QString::fromUtf8(tablePath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        throw std::runtime_error(std::string("cannot write ") + tablePath);
    QTextStream out(&file);
    out << tableHeading << '\n';
    for (const SuiteFile& suiteFile : files)
        out << tableLine(suiteFile) << '\n';
}

// Only a PlatformError becomes an outcome, with a null picture beside it; any other exception
// reaches the caller.
SuiteReading readSuiteFile(const QString& name) {
    try {
        const QImage picture = readBmpFile(corpusPath(name));
        return {picture, QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())};
    } catch (const PlatformError& error) {
        return {QImage(), error.message()};
    }
}

// The size is not hashed: 2x3 and 3x2 pictures with the same pixel sequence share a digest, and
// only the outcome tells them apart.
QString pixelDigest(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray row(qsizetype(pixels.width()) * 4, '\0');
    for (int y = 0; y < pixels.height(); ++y) {
        // Fixes the byte order, so the digest is the same on any host: pixel 0xff102030 is hashed
        // as 30 20 10 ff.
        qToLittleEndian<quint32>(pixels.constScanLine(y), pixels.width(), row.data());
        hash.addData(row);
    }
    return QString::fromLatin1(hash.result().toHex());
}
