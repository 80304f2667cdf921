// SPDX-License-Identifier: MIT
#pragma once
// The system's own text for one of its error codes, as it gives it.

#include <QString>

QString systemMessage(int errorCode);
