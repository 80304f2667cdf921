#include "platform/print/PrintSpooler.h"

#include <QPrinter>

// Qt's Windows print engine draws the page on the printer's own device
// context, and the page goes to the spooler as the painter ends.

void awaitSpooler() {}

struct SpooledPage::Data {
    QPrinter& printer;
};

SpooledPage::SpooledPage(QPrinter& printer) : data_(std::make_unique<Data>(Data{printer})) {}

SpooledPage::~SpooledPage() = default;

QPaintDevice* SpooledPage::device() const {
    return &data_->printer;
}

void SpooledPage::handOver() {}
