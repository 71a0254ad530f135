// SPDX-License-Identifier: MIT
#include "trend/png_file.h"

#include <QBuffer>
#include <QFile>

#include "files/whole_file.h"

QString SavePng(const QImage& image, const QString& path) {
    // Encoded in memory first, so the file gets all of it or nothing.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QStringLiteral("the image could not be encoded as PNG");
    }
    std::string reason;
    if (!WriteWholeFile(QFile::encodeName(path).toStdString(),
                        std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                        reason)) {
        return QString::fromLocal8Bit(reason.c_str());
    }
    return {};
}
