// SPDX-License-Identifier: MIT
#pragma once
// The public BMP corpus kept in tests/data/bmpsuite, and the table
// tests/data/bmpsuite.csv of what the reader makes of each of its files. The
// table has a line a file: its name, how it compares with the suite's
// reference picture (exact, within-one, differs; size or error where none is
// compared), that picture's name, the outcome ("WIDTHxHEIGHT" or the error's
// text, a line break written as \n), the digest of the decoded pixels and a
// note. No field holds a comma.

#include <QImage>
#include <QString>
#include <vector>

struct SuiteFile {
    QString name; // "g/pal1.bmp"
    QString check;
    QString reference;
    QString outcome;
    QString digest;
    QString note;
};

// NAME inside the copied corpus.
QString corpusPath(const QString& name);

std::vector<SuiteFile> readSuiteTable();
void writeSuiteTable(const std::vector<SuiteFile>& files);

struct SuiteReading {
    QImage picture;
    QString outcome; // as in the table
};

// Reads the corpus file NAME as Open does.
SuiteReading readSuiteFile(const QString& name);

// SHA-256 of the pixels, rows top first, each pixel as its blue, green, red
// and fourth byte, as a 32-bit DIB holds them.
QString pixelDigest(const QImage& picture);
