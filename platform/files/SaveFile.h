// SPDX-License-Identifier: MIT
#pragma once
// Writing a file as Save does: the bytes are put where Save was pointed so
// that a failed or interrupted Save leaves the old file and nothing else, where
// the file system allows it, and a plain write's outcome everywhere else.

#include <QByteArrayView>
#include <QString>
#include <vector>

// Writes the pieces in order as the file at `fullPath` (messages quote it).
// An ordinary file, or none, is replaced by a new file that takes its place
// once written and synced, carrying what the old one carried; the file's other
// names, files whose owner or attributes a new file could not take, pipes and
// devices, and files in a folder that refuses new ones are written in place.
// Symbolic links are followed as the system follows them for a plain write:
// where it guards them, not another user's link in a sticky folder open to
// all. "Cannot create file" when the file cannot be made or written there,
// "Stream write error" when writing or syncing fails part way.
void saveFile(const QString& fullPath, const std::vector<QByteArrayView>& pieces);
