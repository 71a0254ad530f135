// SPDX-License-Identifier: MIT
#pragma once
// Numbered resources other than the dialog templates: string 101 and icon 128.

#include <QIcon>
#include <QString>

// Empty for a number that names no string.
QString LoadResourceString(int id);

// A null icon for a number that names no icon.
QIcon LoadResourceIcon(int id);
