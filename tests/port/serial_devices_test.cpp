// SPDX-License-Identifier: MIT
#include "port/serial_devices.h"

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
// device that only a link leads to (a simulator's pseudo-terminal) is listed too.
TEST_F(SerialDevicesTest, PortNumbersAreFoundThroughTheirLinks) {
    Pty pty;
    Link(3, pty.SlavePath());
    Link(5, pty.SlavePath());
    Link(6, "/nonexistent/ttyUSB9");
    SerialDevice listed;
    listed.path = "/dev/ttyS0";
    std::vector<SerialDevice> devices{listed};

    AddPortNumbers(devices);

    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[0].ports.empty());
    EXPECT_EQ(devices[1].path, pty.SlavePath());
    EXPECT_EQ(devices[1].ports, (std::vector<int>{3, 5}));
}

}  // namespace
