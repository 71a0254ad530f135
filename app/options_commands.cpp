// SPDX-License-Identifier: MIT
// The Options button and the About entry: one dialog, applied only from Options.

#include <QFile>

#include "app/main_dialog.h"
#include "port/meter_port.h"
#include "resources/control_ids.h"
#include "settings/options_dialog.h"
#include "settings/serial_device_list.h"
#include "settings/settings_store.h"

namespace {

// Fills an options dialog from the current settings and, on OK, copies the values back, saves them
// and reopens the port if its number changed. The two helpers give the dialog its device paths and
// the list of present devices. The About entry uses the same helpers but neither fills the fields
// nor reads them back.
QString DescribePort(int portNumber) {
    return QFile::decodeName(CMeterPort::DevicePathFor(portNumber).c_str());
}

QStringList PresentSerialDevices() {
    QStringList lines;
    for (const SerialDevice& device : ListSerialDevices()) {
        lines.append(QString::fromStdString(FormatSerialDevice(device)));
    }
    return lines;
}

}  // namespace

void CMeterDialog::OnOptions() {
    COptionsDialog options(this);
    options.SetPortDescriber(&DescribePort);
    options.SetDeviceList(PresentSerialDevices());
    options.fileName = QString::fromStdString(settings.fileName);
    options.port = settings.port;
    options.period = settings.period;
    options.separatorIndex = settings.separator == '.' ? 0 : 1;
    // Kept before settings.port is overwritten, because the last test compares against it.
    const int previousPort = settings.port;

    if (options.exec() != QDialog::Accepted) {
        return;
    }
    settings.fileName = options.fileName.toStdString();
    settings.port = options.port;
    settings.period = options.period;
    settings.separator = options.separatorIndex != 0 ? ',' : '.';
    SaveSettings(settings);

    if (settings.port != previousPort) {
        port_.OpenPort(settings.port);
        // Updates the label now instead of at the next poll tick.
        ShowPortState();
    }
}

void CMeterDialog::OnAbout() {
    COptionsDialog about(this);
    about.SetPortDescriber(&DescribePort);
    about.SetDeviceList(PresentSerialDevices());
    about.exec();
}
