// SPDX-License-Identifier: MIT
#pragma once
// The system's print spooler as Print meets it. Window events keep being
// dispatched while it is waited for, and a spooler that stays silent too long
// is given up on, so that a stopped or hung print service cannot freeze the
// editor.

#include <QPaintDevice>
#include <memory>

class QPrinter;

// Raises PlatformError with the system's reason when the print service is
// there but does not answer. Print asks it before Qt's own look-ups, which wait
// for it without end.
void awaitSpooler();

// One page for a printer set up with its own settings: drawn on device(), then
// given to the spooler by handOver().
class SpooledPage {
public:
    explicit SpooledPage(QPrinter& printer);
    ~SpooledPage();
    SpooledPage(const SpooledPage&) = delete;
    SpooledPage& operator=(const SpooledPage&) = delete;

    QPaintDevice* device() const;
    // Once the painter on device() has ended. Raises PlatformError with the
    // system's reason when the spooler refuses the job or stays silent.
    void handOver();

private:
    struct Data;
    std::unique_ptr<Data> data_;
};
