// SPDX-License-Identifier: MIT
// The About window: its stored layout and texts, how it closes, where it shows, and the mail
// link that its author line hands to the desktop.

#include "about/AboutBox.h"

#include "about/AuthorContact.h"
#include "platform/raster/Font.h"
#include "platform/widgets/ClickLabel.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {

// Takes the place of the desktop's link opener, xdg-open, while it lives: the
// only program on the PATH, running the given shell commands. "$1" is the link;
// $OPENED names a file in the opener's folder.
class FakeOpener {
public:
    // The folder is declared before the saved PATH, so it already exists when this body runs.
    // Empty commands write no script, which leaves a PATH on which no opener can be found at all.
    explicit FakeOpener(const QByteArray& commands) : path_(qgetenv("PATH")) {
        QFile script(folder_.filePath(QStringLiteral("xdg-open")));
        if (!commands.isEmpty()) {
            script.open(QIODevice::WriteOnly);
            // The interpreter is named by its full path because PATH will hold nothing but this
            // folder. For the same reason the commands have to be shell built-ins, such as printf,
            // echo and the colon. The single quotes keep a folder name with blanks in one piece.
            script.write("#!/bin/sh\nOPENED='" + opened().toLocal8Bit() + "'\n" + commands + '\n');
            script.close();
            // The script is closed before this, since Linux refuses to execute a file that is
            // still open for writing; without the execute permission the PATH search would pass it
            // over.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH is replaced, not extended, so the desktop's real opener cannot be reached from the
        // test.
        qputenv("PATH", folder_.path().toLocal8Bit());
    }
    // This runs before the members are destroyed, so PATH stops naming the folder before the
    // folder is deleted.
    ~FakeOpener() { qputenv("PATH", path_); }
    // The file exists only once the commands have written to it, so a test can wait for it as the
    // sign that the opener ran.
    QString opened() const { return folder_.filePath(QStringLiteral("opened")); }

private:
    QTemporaryDir folder_;
    QByteArray path_;
};

// An opener that notes each link it gets, one a line.
const QByteArray notingOpener = R"(printf '%s\n' "$1" >>"$OPENED")";

// A file that does not exist yet reads as empty, which lets a test poll for the opener's output
// before the opener has started.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever the process writes on its standard error while it lives, file
// descriptor 2 included, so the programs it starts write there too.
class StandardErrorCatcher {
public:
    // The order matters: the file must be open to have a descriptor, text already buffered is
    // flushed to the real standard error so that it is not counted as caught, and the old
    // descriptor is duplicated before dup2 replaces it.
    StandardErrorCatcher() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    // Puts standard error back when a test leaves early, before written() was called; after
    // written() it does nothing.
    ~StandardErrorCatcher() { restore(); }
    // Ends the catching, then reads the file by its name through a second handle, so the read
    // starts at the beginning wherever the writing descriptor stands.
    QByteArray written() {
        restore();
        return contents(file_.fileName());
    }

private:
    // Flushes first, so that text still in the stdio buffer lands in the file and not on the real
    // standard error. Resetting the saved descriptor to -1 makes a second call harmless: it
    // neither restores twice nor closes a number that may since belong to something else.
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// Renders the widget with its children and drops the alpha byte, so an opaque 0xFF464646 compares
// equal to 0x464646. The point is counted from the widget's own top left corner.
QRgb pixelAt(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixel(at) & 0xFFFFFF;
}

} // namespace

// Each test works on a window of its own that has not been shown yet. The parts exist only after
// the first showing, so a test must call showActive() before part(). A slot ending in _data fills
// a table, and the slot of the same name without that ending runs once for each row, again with a
// new window.
class AboutBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TAboutBox> box;
    // Searches the whole tree below the window, so parts inside Panel1 are found too. A missing
    // part ends the test program, which is why callers use the result without a null check.
    template <typename T = QWidget> T* part(const char* name) {
        T* found = box->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no part %s", name);
        return found;
    }
    // Waits until the window is active, because focus and key handling depend on it; returns false
    // if that does not happen in time. It also serves to show a window again after it was closed.
    bool showActive() {
        box->show();
        return QTest::qWaitForWindowActive(box.get());
    }
    // Keys go to the window, which hands them to its focused part, if any.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The native window handle exists only once the window has been shown, so showActive() has
        // to come first.
        QTest::keyClick(box->windowHandle(), key, modifiers);
    }

private slots:
    // Qt Test calls this before each test and each data row, so no focus, position or result
    // carries over from one to the next.
    void init() { box = std::make_unique<TAboutBox>(); }
    void cleanup() { box.reset(); }

    void windowHasItsCaptionSizeAndFont() {
        QVERIFY(showActive());
        QCOMPARE(box->windowTitle(), QStringLiteral("О программе \"Inkfolio\""));
        QCOMPARE(box->size(), QSize(379, 244));
        QCOMPARE(box->minimumSize(), box->maximumSize()); // not resizable
        QCOMPARE(box->font().family(), systemFace(QStringLiteral("MS Sans Serif")));
        QCOMPARE(box->font().pixelSize(), 11);
        // The mask covers both the minimise and the maximise hint, so this holds only when neither
        // is set.
        QVERIFY(!(box->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!(box->windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void partsHaveTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        // Each rectangle is relative to the named parent, not to the window: Version at 320, 40 in
        // Panel1, which itself sits at 8, 8, is at 328, 48 in the window.
        const std::tuple<const char*, const char*, QRect> rows[] = {
            {"Panel1", "AboutBox", {8, 8, 361, 193}},
            {"ProductName", "Panel1", {144, 8, 209, 33}},
            {"Version", "Panel1", {320, 40, 32, 21}},
            {"Label1", "Panel1", {152, 64, 201, 81}},
            {"Shape1", "Panel1", {5, 13, 147, 129}},
            {"ProgramIcon", "Panel1", {9, 16, 139, 122}},
            {"Copyright", "Panel1", {8, 155, 345, 23}},
            {"OKButton", "AboutBox", {144, 210, 89, 29}},
        };
        for (const auto& [name, parent, geometry] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                                << geometry;
    }
    void partsHaveTheirPlaces() {
        QVERIFY(showActive());
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        // The temporary byte array lives until the end of this statement, long enough for part()
        // to use its characters.
        const QWidget* found = part(name.toLatin1().constData());
        // The parent is checked first, because the same rectangle under another parent would be
        // another place on the screen.
        QCOMPARE(found->parentWidget()->objectName(), parent);
        QCOMPARE(found->geometry(), geometry);
    }

    void labelsHaveTheirTextsAndFonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("alignment");
        QTest::newRow("ProductName") << "ProductName"
                                     << "Inkfolio" << 27 << int(Qt::AlignHCenter);
        QTest::newRow("Version") << "Version"
                                 << "v1.8" << 19 << int(Qt::AlignLeft);
        QTest::newRow("Label1")
            << "Label1"
            << QStringLiteral(
                   "Программа создана для научно-практической конференции по информатике")
            << 16 << int(Qt::AlignRight);
        // The null text marks a row whose wording is not compared; only the font and the alignment
        // are checked for it.
        QTest::newRow("Copyright") << "Copyright" << QString() << 21 << int(Qt::AlignHCenter);
    }
    void labelsHaveTheirTextsAndFonts() {
        QVERIFY(showActive());
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(int, alignment);
        const auto* label = part<QLabel>(name.toLatin1().constData());
        // Tests for null, not for empty: an empty but non-null text in the table would still be
        // compared.
        if (!text.isNull())
            QCOMPARE(label->text(), text);
        QCOMPARE(label->font().family(), systemFace(QStringLiteral("Times New Roman")));
        QCOMPARE(label->font().pixelSize(), pixels);
        // The mask removes the vertical flags, so a label set to AlignHCenter together with
        // AlignVCenter still compares equal to AlignHCenter.
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    }

    // The sentence is far too long for one line of 201 pixels in a 16 pixel font, so without
    // wrapping most of it would be cut off.
    void label1WrapsItsWords() {
        QVERIFY(showActive());
        QVERIFY(part<QLabel>("Label1")->wordWrap());
    }

    void authorLineIsANavyUnderlinedLink() {
        QVERIFY(showActive());
        const auto* author = part<QLabel>("Copyright");
        QVERIFY(!author->text().isEmpty());
        QVERIFY(author->font().underline());
        QCOMPARE(author->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
        QCOMPARE(author->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(author->toolTip(), QStringLiteral("Написать письмо"));
    }

    void okButtonIsTheDefaultAndNoTabStop() {
        QVERIFY(showActive());
        const auto* ok = part<QPushButton>("OKButton");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        // Only the Tab bit is tested, so the button may still take the focus in another way, such
        // as by a click.
        QVERIFY(!(ok->focusPolicy() & Qt::TabFocus));
        QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(ok->font().family(), systemFace(QStringLiteral("Times New Roman")));
        QCOMPARE(ok->font().pixelSize(), 19);
    }

    // Created hidden at start-up, the window makes its parts, its picture decoded, at its first
    // showing only.
    void partsAreMadeAtTheFirstShowing() {
        // The search is recursive and asks for any widget, so an empty list means that not a
        // single part was made by the constructor.
        QVERIFY(box->findChildren<QWidget*>().isEmpty());
        QVERIFY(showActive());
        QCOMPARE(part<QLabel>("ProgramIcon")->pixmap().size(), QSize(139, 122));
    }

    // The grey shape shows 4 pixels beside and below the picture, 3 above it.
    void shapeFramesThePicture_data() {
        // The points follow from the stored places. The shape covers x 5 to 151 and y 13 to 141 in
        // Panel1, the picture x 9 to 147 and y 16 to 137. So x 8 is the last grey column before
        // the picture, x 148 the first one after it, y 15 the last grey row above it, y 141 the
        // shape's bottom row, and x 4 lies just outside the shape.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("grey");
        QTest::newRow("left frame") << QPoint(5 + 3, 70) << true;
        QTest::newRow("right frame") << QPoint(148, 70) << true;
        QTest::newRow("top frame") << QPoint(70, 13 + 2) << true;
        QTest::newRow("bottom frame") << QPoint(70, 141) << true;
        QTest::newRow("picture's left column") << QPoint(9, 70) << false;
        QTest::newRow("picture's top row") << QPoint(70, 16) << false;
        QTest::newRow("beside the shape") << QPoint(4, 70) << false;
    }
    void shapeFramesThePicture() {
        QFETCH(QPoint, at);
        QFETCH(bool, grey);
        QVERIFY(showActive());
        // Comparing the two booleans checks both directions: a frame point must be exactly this
        // grey, and the other points must not be.
        QCOMPARE(pixelAt(*part("Panel1"), at) == 0x464646, grey);
    }

    void keysCloseOrNot_data() {
        QTest::addColumn<bool>("focusOnButton");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("closes");
        // The column holds the flags type Qt::KeyboardModifiers, and Qt Test demands exactly that
        // type from each value streamed in. That is why this constant is declared with it and the
        // single modifiers below are wrapped in it.
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        for (const bool onButton : {false, true}) {
            const QByteArray where = onButton ? "button focused: " : "nothing focused: ";
            // Starts a row whose first column, the focus, is already filled in, so each line below
            // adds only the key, the modifiers and whether the window closes. The seven keys are
            // run for both focus states, fourteen rows in all.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((where + name).constData()) << onButton;
            };
            row("Return") << Qt::Key_Return << none << true;
            // Enter on the keypad carries the keypad modifier by itself. It must count as a plain
            // Enter, unlike Shift, Ctrl or Alt held with Return.
            row("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                << true;
            row("Shift+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                << false;
            row("Ctrl+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << false;
            row("Alt+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier) << false;
            // A plain QDialog is rejected by Escape; this window must stay open.
            row("Escape") << Qt::Key_Escape << none << false;
            row("Tab") << Qt::Key_Tab << none << false;
        }
    }
    void keysCloseOrNot() {
        QFETCH(bool, focusOnButton);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, closes);
        QVERIFY(showActive());
        // The focus is set directly, since the Tab key does not lead to the button.
        if (focusOnButton)
            part("OKButton")->setFocus(Qt::MouseFocusReason);
        // Taken before the key is pressed; it is null in the rows where nothing is focused, and
        // must still be null afterwards.
        QWidget* focusedBefore = QApplication::focusWidget();
        press(key, modifiers);
        QCOMPARE(box->isVisible(), !closes);
        if (closes)
            QCOMPARE(box->result(), int(TAboutBox::mrOk));
        else
            QCOMPARE(QApplication::focusWidget(), focusedBefore); // Tab moves nothing either
    }

    void noPartTakesTheFocusByTab() {
        QVERIFY(showActive());
        QCOMPARE(QApplication::focusWidget(), nullptr);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    void okButtonClosesWithOk() {
        QVERIFY(showActive());
        QTest::mouseClick(part("OKButton"), Qt::LeftButton);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(TAboutBox::mrOk));
    }

    void closeButtonClosesWithCancel() {
        QVERIFY(showActive());
        // Hides the window with a result other than the one expected below, so the test would
        // notice if closing merely left the old result in place.
        box->done(QDialog::Accepted); // a result left from an earlier showing
        QVERIFY(showActive());
        // Calling close() sends the same close event as the caption's button does, and returns
        // true only if the window accepted it.
        QVERIFY(box->close());
        QVERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(TAboutBox::mrCancel));
    }

    void firstShowingIsCentredOnTheScreen() {
        QVERIFY(showActive());
        const QRect screen = box->screen()->availableGeometry();
        // Centres are whole pixels, so halving odd and even sizes can differ by one. The length
        // adds both axes: an offset of 1, 0 passes, while 1, 1 gives 2 and fails.
        QVERIFY((box->frameGeometry().center() - screen.center()).manhattanLength() <= 1);
    }

    // A move by the window system, as a drag of the caption makes, or one by the program.
    void laterShowingsKeepThePlaceLeft_data() {
        QTest::addColumn<bool>("movedBySystem");
        QTest::newRow("dragged by the user") << true;
        QTest::newRow("moved by the program") << false;
    }
    void laterShowingsKeepThePlaceLeft() {
        QFETCH(bool, movedBySystem);
        QVERIFY(showActive());
        const QPoint place(40, 30);
        // Moving the native window goes past QWidget::move(), so the widget learns of its new
        // place only from the event that follows, just as after a drag.
        if (movedBySystem)
            box->windowHandle()->setFramePosition(place);
        else
            box->move(place);
        // The window system may apply the move later, so the test waits for it; closing earlier
        // could leave the old place as the one to come back to.
        QTRY_COMPARE(box->frameGeometry().topLeft(), place);
        press(Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QVERIFY(showActive());
        QCOMPARE(box->frameGeometry().topLeft(), place);
    }

    void unmovedWindowShowsWhereItWas() {
        QVERIFY(showActive());
        const QPoint first = box->pos();
        press(Qt::Key_Return);
        QVERIFY(showActive());
        QCOMPARE(box->pos(), first);
    }

    void authorLineHandsTheDesktopAMailtoLink() {
        // Made before the click and destroyed at the end of the test, so the replaced PATH is in
        // force whenever the program looks for an opener.
        const FakeOpener opener(notingOpener);
        QVERIFY(showActive());
        QTest::mouseClick(part("Copyright"), Qt::LeftButton);
        QVERIFY(box->isVisible()); // the window stays open
        const QByteArray link = "mailto:" + authorMailAddress.toUtf8() + '\n';
        // The opener is a separate process, hence the waiting. Comparing the whole file also shows
        // that one link and no more was noted so far. The address is joined on unencoded, which
        // fits an address made of characters that the link leaves as they are, such as letters,
        // the dot and the at sign.
        QTRY_COMPARE(contents(opener.opened()), link);
    }

    // A press released elsewhere and a right click open nothing; the click
    // after them opens the one link.
    void authorLineClicksOnlyWhenReleasedOverIt() {
        const FakeOpener opener(notingOpener);
        QVERIFY(showActive());
        auto* author = part("Copyright");
        QTest::mousePress(author, Qt::LeftButton, {}, QPoint(10, 10));
        // The label is 23 pixels high, so y 60 lies below it. The release is still sent to the
        // label, as Qt does with the widget that took the press.
        QTest::mouseRelease(author, Qt::LeftButton, {}, QPoint(10, 60));
        QTest::mouseClick(author, Qt::RightButton);
        // This valid click comes last and shows that the opener works; without it, an empty file
        // could also mean that nothing was ever able to run.
        QTest::mouseClick(author, Qt::LeftButton);
        QTRY_VERIFY(!contents(opener.opened()).isEmpty());
        QTest::qWait(200); // time for a stray opener to note its link too
        // The opener ends each link with a newline, so the number of newlines is the number of
        // times it was started.
        QCOMPARE(contents(opener.opened()).count('\n'), 1);
    }

    // With no opener, or one that finds no mail program and says so, the click
    // reports nothing: no message from Qt, nothing on standard error.
    void authorLineWithoutAMailProgramStaysQuiet_data() {
        QTest::addColumn<QByteArray>("opener");
        QTest::newRow("no opener") << QByteArray();
        // The marker file is made after the message is printed. Once the test sees the file, the
        // message has already gone to wherever the opener's standard error leads.
        QTest::newRow("no mail program")
            << QByteArray(R"(echo "xdg-open: no method available for opening '$1'" >&2
: >"$OPENED"
exit 3)");
    }
    void authorLineWithoutAMailProgramStaysQuiet() {
        QFETCH(QByteArray, opener);
        const FakeOpener fake(opener);
        QVERIFY(showActive());
        // The pattern matches any message with at least one character, turning every Qt warning
        // from here on into a failure. It is set after the showing, so that only the click is
        // judged.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        StandardErrorCatcher standardError;
        QTest::mouseClick(part("Copyright"), Qt::LeftButton);
        // Without an opener no file will ever appear, so there is nothing to wait for.
        if (!opener.isEmpty())
            QTRY_VERIFY(QFile::exists(fake.opened()));
        QCOMPARE(standardError.written(), QByteArray());
        QVERIFY(box->isVisible());
    }

    void mailtoLinkEncodesEveryCharacterOfTheAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("link");
        QTest::newRow("plain") << "author@example.org" << QByteArray("mailto:author@example.org");
        // A comma separates recipients in a mailto link; written as %2C it stays part of the one
        // address.
        QTest::newRow("second recipient")
            << "a@x.org,b@y.org" << QByteArray("mailto:a@x.org%2Cb@y.org");
        // A question mark would start the header fields, and = and & would divide them, so all
        // three are encoded and no copy recipient or body comes out of the address.
        QTest::newRow("header") << "a@x.org?cc=b@y.org&body=hi"
                                << QByteArray("mailto:a@x.org%3Fcc%3Db@y.org%26body%3Dhi");
        // The percent sign itself becomes %25, so the typed %41 turns into %2541 and decodes back
        // to %41, not to the letter A.
        QTest::newRow("fragment, escape, blank")
            << "a#b%41 c@x.org" << QByteArray("mailto:a%23b%2541%20c@x.org");
        QTest::newRow("quote and command")
            << "\"a;$(rm)`\"@x.org" << QByteArray("mailto:%22a%3B%24%28rm%29%60%22@x.org");
        // Each Cyrillic letter is two bytes in UTF-8 and each byte is escaped by itself: the first
        // letter gives %D0%B0, the last %D1%80.
        QTest::newRow("Cyrillic") << QStringLiteral("автор@x.org")
                                  << QByteArray("mailto:%D0%B0%D0%B2%D1%82%D0%BE%D1%80@x.org");
    }
    void mailtoLinkEncodesEveryCharacterOfTheAddress() {
        QFETCH(QString, address);
        QFETCH(QByteArray, link);
        const QUrl url = mailtoLink(address);
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), link);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // Decoding the path must give back the very text that went in, so nothing was lost or
        // encoded twice.
        QCOMPARE(url.path(QUrl::FullyDecoded), address); // the whole address is the one recipient
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
    }
};

// The macro's main function creates the QApplication that widgets need before any slot runs. The
// moc file is included because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
