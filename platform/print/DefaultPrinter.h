// SPDX-License-Identifier: MIT
#pragma once
// The system's default printer, as Print uses it: found at the first Print
// that finds one and kept for the run, one page a job, the picture at one
// pixel per printer dot from the top-left of the printable area.

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

class DefaultPrinter {
public:
    // Raises PlatformError: "There is no default printer currently selected",
    // "Printer selected is not valid", "Printing in progress" when called
    // again while an earlier page is still being handed to the spooler, or the
    // system's reason when the spooler refuses the page or does not answer.
    void printPage(const QImage& picture);

private:
    QString selectedPrinter();
    // The selected printer with its own settings: its default paper, at its
    // default resolution across the page. Gives the resolution across and
    // down, in dots per inch.
    QSize setUp(QPrinter& printer);

    std::optional<QStringList> installedPrinters_; // read at the first look-up only
    QString selected_;
    bool printing_ = false;
};
