#include "platform/files/FileNames.h"

// Windows names are the UTF-16 that Qt shows.
std::optional<QString> listedFile(const QString& path) {
    return path;
}
