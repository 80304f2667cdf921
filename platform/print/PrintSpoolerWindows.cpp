#include "platform/print/PrintSpooler.h"

#include <QPrinter>

// Qt's Windows print engine draws the page on the printer's own device
// context and hands it to the spooler as the painter ends; its waits for the
// spooler are its own, and not bounded here.

void awaitSpooler() {}

struct SpooledPage::Data {
    QPrinter& printer;
};

SpooledPage::SpooledPage(QPrinter& printer) : data_(std::make_unique<Data>(Data{printer})) {}

SpooledPage::~SpooledPage() = default;

QPaintDevice* SpooledPage::device() const {
    return &data_->printer;
}

// Ending the painter on the printer has handed the page over already.
void SpooledPage::handOver() {}
