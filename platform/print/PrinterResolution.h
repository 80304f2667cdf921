// SPDX-License-Identifier: MIT
#pragma once
// The resolution a printer prints at when a job asks for none, across and down,
// which Qt's page does not give: a device pixel is as wide as it is high.

#include <QSize>
#include <optional>

class QPrinter;

// In dots per inch across and down the page; empty where the print service does not say.
std::optional<QSize> defaultResolution(const QPrinter& printer);
