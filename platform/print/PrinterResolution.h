#pragma once
// The resolution a printer prints at when a job asks for none, which Qt does not
// give: what the system's own print service keeps for the queue.

#include <QSize>
#include <QString>
#include <optional>

// In dots per inch across and down the page; empty where the print service does not say.
std::optional<QSize> defaultResolution(const QString& printerName);
