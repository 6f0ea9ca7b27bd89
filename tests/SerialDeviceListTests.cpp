// SPDX-License-Identifier: GPL-3.0-or-later
// The serial devices of the window "Anschluss", listed from a tree shaped as
// sysfs: class/tty links into devices/, where the USB device names itself.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/SerialDeviceList.h"
#include "tests/Fixture.h"

namespace {

namespace fs = std::filesystem;

class SerialDeviceListTest : public ::testing::Test {
protected:
    SerialDeviceListTest() : root(MakeTempFolder() + "sys") { fs::create_directories(root + "/class/tty"); }
    ~SerialDeviceListTest() override { fs::remove_all(fs::path(root).parent_path()); }

    // A USB device at usbPath (below devices/) with its attributes; product
    // may be left out, as some converters do.
    void UsbDevice(const std::string& usbPath, const std::string& product) {
        const fs::path at = fs::path(root) / "devices" / usbPath;
        fs::create_directories(at);
        WriteFileBytes((at / "idVendor").string(), "2341\n");
        if (!product.empty()) WriteFileBytes((at / "product").string(), product + "\n");
    }
    // The tty's own folder at ttyPath (below devices/), its device link to
    // the folder above its tty/ folder, and its class/tty entry.
    void Tty(const std::string& ttyPath) {
        const fs::path at = fs::path(root) / "devices" / ttyPath;
        fs::create_directories(at);
        fs::create_directory_symlink("../..", at / "device");
        fs::create_directory_symlink(fs::relative(at, fs::path(root) / "class/tty"),
                                     fs::path(root) / "class/tty" / at.filename());
    }

    std::string root;
};

std::vector<std::string> Titles(const std::vector<SerialDeviceInfo>& devices) {
    std::vector<std::string> titles;
    for (const SerialDeviceInfo& d : devices) titles.push_back(SerialDeviceTitle(d) + " " + d.Path);
    return titles;
}

TEST_F(SerialDeviceListTest, BoardsAndConvertersAreListedWithTheirUsbNames) {
    const std::string hub = "pci0000:00/0000:00:14.0/usb1/";
    UsbDevice(hub + "1-2", "Arduino Uno");
    Tty(hub + "1-2/1-2:1.0/tty/ttyACM0");
    UsbDevice(hub + "1-4", "Arduino Nano Every");
    Tty(hub + "1-4/1-4:1.0/tty/ttyACM10");
    UsbDevice(hub + "1-3", "USB2.0-Serial");  // a CH340: the port folder lies between
    Tty(hub + "1-3/1-3:1.0/ttyUSB0/tty/ttyUSB0");
    UsbDevice(hub + "1-5", "");
    Tty(hub + "1-5/1-5:1.0/tty/ttyACM2");
    Tty("platform/serial8250/tty/ttyS0");  // a PC's own serial port: not a board
    Tty("virtual/tty/ttyACMx");
    EXPECT_EQ(Titles(ListSerialDevices(root, "/dev")),
              (std::vector<std::string>{"Arduino Uno (ttyACM0) /dev/ttyACM0", "ttyACM2 /dev/ttyACM2",
                                        "Arduino Nano Every (ttyACM10) /dev/ttyACM10",
                                        "USB2.0-Serial (ttyUSB0) /dev/ttyUSB0"}));
}

TEST_F(SerialDeviceListTest, NoTreeNoDevices) {
    EXPECT_TRUE(ListSerialDevices(root + "/nirgends", "/dev").empty());
    EXPECT_TRUE(ListSerialDevices(root, "/dev").empty());
}

}  // namespace
