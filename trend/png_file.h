// SPDX-License-Identifier: MIT
#pragma once
// An image saved as a PNG file the user named: the whole image or, on any failure, the file that
// was there as it was (files/whole_file.h).

#include <QImage>
#include <QString>

// Returns why the file could not be written ("No space left on device"), empty when it was.
QString SavePng(const QImage& image, const QString& path);
