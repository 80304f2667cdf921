// SPDX-License-Identifier: MIT
#include "platform/application/ApplicationTitle.h"
#include "platform/errors/Errors.h"

#include <gtest/gtest.h>

namespace {

// The last character decides: a stop is added when its code is above that of '.', 0x2E. So '5'
// (0x35) gets one, while a blank (0x20) does not, and an empty message stays empty.
TEST(ErrorTextTest, FullStopIsAddedOnlyAfterCharactersSortingAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Stream read error", "Stream read error."},
        {"Done.", "Done."},
        {"Failed!", "Failed!"},   // '!' sorts before '.'
        {"Code: 5)", "Code: 5)"}, // so does ')'
        {"Code: 5", "Code: 5."},  // digits sort after it
        {"Ends with a blank ", "Ends with a blank "},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(errorBoxText(QString::fromLatin1(message)), QString::fromLatin1(shown))
            << message;
    // Cyrillic letters also sort after the stop. They do not fit in Latin-1, hence a check outside
    // the table.
    EXPECT_EQ(errorBoxText(QStringLiteral("Нет файла")), QStringLiteral("Нет файла."));
}

// Trimming works from the end only and takes stops, blanks and breaks in any mixture: the stops
// inside "U.S." stay, while ". \r\n" loses everything.
TEST(ErrorTextTest, SystemDescriptionsLoseTheStopsAndBreaksTheyEndWith) {
    const std::pair<const char*, const char*> cases[] = {
        {"Access is denied.\r\n", "Access is denied"},
        {"No such file or directory", "No such file or directory"},
        {"Wait...", "Wait"},
        {"U.S. keyboard\t \n", "U.S. keyboard"},
        {". \r\n", ""},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(trimmedDescription(QString::fromLatin1(text)), QString::fromLatin1(quoted))
            << text;
}

TEST(ErrorTextTest, FileMessagesQuoteThePathAndTheSystemsDescription) {
    // The path contains %1 on purpose. Filling in path and description by successive arg calls
    // would put the description inside the path.
    EXPECT_EQ(cannotOpenFile(QStringLiteral("/tmp/a %1.bmp"), ENOENT).message(),
              QStringLiteral("Cannot open file \"/tmp/a %1.bmp\". No such file or directory"));
    EXPECT_EQ(cannotCreateFile(QStringLiteral("/x.bmp"), EACCES).message(),
              QStringLiteral("Cannot create file \"/x.bmp\". Permission denied"));
}

TEST(ErrorTextTest, ApplicationTitleComesFromTheExecutablesName) {
    EXPECT_EQ(titleFromFileName(QStringLiteral("inkfolio")), QStringLiteral("Inkfolio"));
    EXPECT_EQ(titleFromFileName(QStringLiteral("ABC.EXE")), QStringLiteral("Abc"));
    // The name is cut at its first dot, not its last, and then only the first letter is a capital.
    EXPECT_EQ(titleFromFileName(QStringLiteral("my.app.bin")), QStringLiteral("My"));
}

} // namespace
