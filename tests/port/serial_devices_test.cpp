// SPDX-License-Identifier: MIT
#include "port/serial_devices.h"

#include <sys/stat.h>

#include <filesystem>

#include "port/meter_port.h"

#include "pty_fixture.h"

namespace {

using SerialDevicesTest = PortTest;

TEST_F(SerialDevicesTest, AnAdapterLineNamesWhatTellsItApartAndThePortsThatOpenIt) {
    SerialDevice adapter;
    adapter.path = "/dev/ttyUSB0";
    adapter.stableName = "/dev/serial/by-id/usb-Maker_Adapter_A1B2-if00-port0";
    adapter.description = "USB UART";
    adapter.manufacturer = "Maker";
    adapter.vendorId = 0x0403;
    adapter.productId = 0x6001;
    adapter.serialNumber = "A1B2";
    adapter.ports = {1, 4};
    EXPECT_EQ(FormatSerialDevice(adapter),
              "/dev/ttyUSB0  /dev/serial/by-id/usb-Maker_Adapter_A1B2-if00-port0  \"USB UART\"  "
              "by \"Maker\"  USB 0403:6001  serial \"A1B2\"  ports 1, 4");

    SerialDevice bare;
    bare.path = "/dev/ttyS0";
    EXPECT_EQ(FormatSerialDevice(bare), "/dev/ttyS0  no port number");
}

// Port links are followed to the device, so two numbers for one device make one line, and a
// device that only a link leads to (a simulator's pseudo-terminal) is listed too. A link to
// something that is no terminal is no device: it is told apart, not listed.
TEST_F(SerialDevicesTest, PortNumbersAreFoundThroughTheirLinksToTerminalsOnly) {
    Pty pty;
    Link(3, pty.SlavePath());
    Link(5, pty.SlavePath());
    Link(6, "/nonexistent/ttyUSB9");
    // In the test's private working folder.
    const std::string fifo = (std::filesystem::current_path() / "meter.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Link(1, "/");
    Link(2, "/dev/null");
    Link(4, fifo);
    SerialDevice listed;
    listed.path = "/dev/ttyS0";
    std::vector<SerialDevice> devices{listed};

    AddPortNumbers(devices);

    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[0].ports.empty());
    EXPECT_EQ(devices[1].path, pty.SlavePath());
    EXPECT_EQ(devices[1].ports, (std::vector<int>{3, 5}));
    const auto leadsTo = [](int n, const std::string& device) {
        return "port " + std::to_string(n) + ": " + CMeterPort::DevicePathFor(n) + " leads to " +
               device + ", which is not a serial device";
    };
    EXPECT_EQ(
        PortsLeadingToNoSerialDevice(),
        (std::vector<std::string>{leadsTo(1, "/"), leadsTo(2, "/dev/null"), leadsTo(4, fifo)}));
}

// What the system lists as a serial port is left out when it is no terminal.
TEST_F(SerialDevicesTest, OnlyTerminalsAreListed) {
    Pty pty;
    std::vector<SerialDevice> listed(3);
    listed[0].path = pty.SlavePath();
    listed[1].path = "/dev/null";
    listed[2].path = "/";
    const std::vector<SerialDevice> devices = CompleteSerialDevices(listed);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, pty.SlavePath());
}

}  // namespace
