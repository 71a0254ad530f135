// SPDX-License-Identifier: MIT
#include "app/serial_device_list.h"

#include <QFile>
#include <QSerialPortInfo>

std::vector<SerialDevice> ListSerialDevices() {
    std::vector<SerialDevice> listed;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice device;
        device.path = QFile::encodeName(info.systemLocation()).toStdString();
        device.description = info.description().toStdString();
        device.manufacturer = info.manufacturer().toStdString();
        device.serialNumber = info.serialNumber().toStdString();
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            device.vendorId = info.vendorIdentifier();
            device.productId = info.productIdentifier();
        }
        listed.push_back(std::move(device));
    }
    return CompleteSerialDevices(std::move(listed));
}
