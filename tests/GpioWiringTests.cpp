// SPDX-License-Identifier: GPL-3.0-or-later
// The GPIO connection without a chip: how the wiring finds its lines and its
// chip, the Raspberry Pi header's default, the texts of a refusal, and the
// circuit on the test host when the chip asked for is not there.
#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "ports/GpioCircuit.h"
#include "tests/Fixture.h"

namespace {
// A chip as a Raspberry Pi's header chip names its lines: offsets are the
// BCM numbers, ID_SDA/ID_SCL at 0 and 1, then GPIO2 ... GPIO27, more beyond.
GpioChipInfo PiChip() {
    GpioChipInfo c{"/dev/gpiochip0", "gpiochip0", "pinctrl-rp1", 54, {}};
    c.LineNames = {"ID_SDA", "ID_SCL"};
    for (int i = 2; i < 28; ++i) c.LineNames.push_back("GPIO" + std::to_string(i));
    c.LineNames.resize(54, "");
    return c;
}

// A Pi 4's header chip as Debian's own kernel names it (the mainline device
// tree): GPIO4 is GPIO_GCLK, GPIO7 SPI_CE1_N, and so on.
GpioChipInfo Pi4Chip(std::string label = "pinctrl-bcm2711") {
    GpioChipInfo c{"/dev/gpiochip0", "gpiochip0", std::move(label), 58, {}};
    c.LineNames = {"ID_SDA",    "ID_SCL",   "SDA1",     "SCL1",     "GPIO_GCLK", "GPIO5",  "GPIO6",  "SPI_CE1_N",
                   "SPI_CE0_N", "SPI_MISO", "SPI_MOSI", "SPI_SCLK", "GPIO12",    "GPIO13", "TXD1",   "RXD1",
                   "GPIO16",    "GPIO17",   "GPIO18",   "GPIO19",   "GPIO20",    "GPIO21", "GPIO22", "GPIO23",
                   "GPIO24",    "GPIO25",   "GPIO26",   "GPIO27",   "RGMII_MDIO"};
    c.LineNames.resize(58, "");
    return c;
}

GpioChipInfo Unnamed(std::string name, std::string label, unsigned lines) {
    return {"/dev/" + name, name, std::move(label), lines, std::vector<std::string>(lines)};
}

GpioWiring ByOffset(unsigned first = 0) {
    GpioWiring w;
    for (int i = 0; i < kCircuitLines; ++i) w.Lines[size_t(i)] = std::to_string(first + unsigned(i));
    return w;
}

std::string Resolve(const GpioChipInfo& chip, const GpioWiring& w, std::array<unsigned, kCircuitLines>& offsets) {
    std::string reason;
    return ResolveGpioLines(chip, w, offsets, reason) ? "ok" : reason;
}
}  // namespace

TEST(GpioWiring, TheDefaultIsTheHeaderAndFindsItsChipByLineName) {
    const GpioWiring w;
    std::array<unsigned, kCircuitLines> offsets{};
    ASSERT_EQ(Resolve(PiChip(), w, offsets), "ok");
    const std::array<unsigned, kCircuitLines> bcm = {4,  17, 18, 27, 22, 23, 24, 25, 5, 6,
                                                     12, 13, 19, 16, 26, 20, 21, 7,  0, 1};
    EXPECT_EQ(offsets, bcm);
    EXPECT_EQ(GpioChipWanted(w), "GPIO4");  // no chip named: the first line's name finds it
}

// On every Pi's header chip the line numbers are the GPIO numbers: a name
// GPIOn the kernel calls otherwise is line n, on that chip only.
TEST(GpioWiring, TheDefaultWorksOnAPi4WhoseKernelNamesTheLinesOtherwise) {
    const std::array<unsigned, kCircuitLines> bcm = {4,  17, 18, 27, 22, 23, 24, 25, 5, 6,
                                                     12, 13, 19, 16, 26, 20, 21, 7,  0, 1};
    for (const char* label : {"pinctrl-bcm2711", "pinctrl-bcm2835", "pinctrl-rp1"}) {
        SCOPED_TRACE(label);
        std::array<unsigned, kCircuitLines> offsets{};
        EXPECT_EQ(Resolve(Pi4Chip(label), GpioWiring{}, offsets), "ok");
        EXPECT_EQ(offsets, bcm);
    }
    // the line's own name serves as well; with GPIO4 it is one line wired twice
    GpioWiring both;
    both.Lines[0] = "GPIO_GCLK";
    std::array<unsigned, kCircuitLines> offsets{};
    EXPECT_EQ(Resolve(Pi4Chip(), both, offsets), "ok");
    EXPECT_EQ(offsets[0], 4u);
    both.Lines[1] = "GPIO4";
    EXPECT_EQ(Resolve(Pi4Chip(), both, offsets), "Die Leitung 4 (GPIO_GCLK) des GPIO-Chips gpiochip0 (pinctrl-bcm2711, "
                                                 "58 Leitungen) ist zweimal gelegt: für A1.0 und für A1.1.");
    // beyond the chip's lines a GPIO number is a name it lacks
    GpioWiring far;
    far.Lines[3] = "GPIO58";
    EXPECT_EQ(Resolve(Pi4Chip(), far, offsets),
              "Der GPIO-Chip gpiochip0 (pinctrl-bcm2711, 58 Leitungen) hat keine Leitung „GPIO58“ (für A1.3).");

    // The chip looked up by the wiring's first name: the Pi's header chip
    // beside the firmware's chip, unless another chip names the line.
    GpioChipInfo expander = Unnamed("gpiochip1", "raspberrypi-exp-gpio", 8);
    expander.LineNames[0] = "BT_ON";
    std::string reason;
    const std::vector<GpioChipInfo> pi4 = {Pi4Chip(), expander};
    const GpioChipInfo* found = FindGpioChip(pi4, "GPIO4", reason);
    ASSERT_NE(found, nullptr) << reason;
    EXPECT_EQ(found->Label, "pinctrl-bcm2711");
    GpioChipInfo sim = Unnamed("gpiochip4", "gpio-sim", 20);
    sim.LineNames[0] = "GPIO4";
    const std::vector<GpioChipInfo> withSim = {Pi4Chip(), sim};
    found = FindGpioChip(withSim, "GPIO4", reason);
    ASSERT_NE(found, nullptr) << reason;
    EXPECT_EQ(found->Name, "gpiochip4");
    EXPECT_EQ(FindGpioChip({Pi4Chip(), Pi4Chip("pinctrl-bcm2835")}, "GPIO4", reason), nullptr);
    EXPECT_EQ(reason, "Mehrere GPIO-Chips passen zu „GPIO4“ (gpiochip0, gpiochip0). Bitte den Chip mit seinem "
                      "Namen wählen, etwa gpiochip0.");
    EXPECT_EQ(FindGpioChip(pi4, "GPIO58", reason), nullptr);
}

// A chip that is no Pi's header chip takes no GPIO number for a name, and
// the refusal names every line it lacks at once.
TEST(GpioWiring, EveryMissingLineIsNamedAtOnce) {
    std::array<unsigned, kCircuitLines> offsets{};
    EXPECT_EQ(Resolve(Pi4Chip("gpio-sim"), GpioWiring{}, offsets),
              "Der GPIO-Chip gpiochip0 (gpio-sim, 58 Leitungen) hat 2 Leitungen der Belegung nicht:\n"
              "„GPIO4“ (für A1.0)\n„GPIO7“ (für E1.5)");
    std::string reason;
    EXPECT_EQ(FindGpioChip({Pi4Chip("gpio-sim")}, "GPIO4", reason), nullptr);

    // a name missing is said before any other fault
    GpioWiring mixed;
    mixed.Lines[2] = "";
    mixed.Lines[5] = "GPIO17";
    mixed.Lines[19] = "SCL9";
    const std::string all = Resolve(Unnamed("gpiochip2", "usb-gpio", 20), mixed, offsets);
    EXPECT_EQ(all.substr(0, all.find('\n')),
              "Der GPIO-Chip gpiochip2 (usb-gpio, 20 Leitungen) hat 19 Leitungen der Belegung nicht:");
    EXPECT_NE(all.find("\n„GPIO4“ (für A1.0)\n„GPIO17“ (für A1.1)\n„GPIO27“ (für A1.3)\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n„GPIO17“ (für A1.5)\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\n„SCL9“ (für E1.7)"), std::string::npos) << all;
}

TEST(GpioWiring, TheDefaultLeavesI2cSpiAndTheUartFreeOnDistinctPins) {
    // SDA1/SCL1, MOSI, MISO, SCLK, CE0, TXD, RXD; CE1 (pin 26) serves an input
    const std::set<int> kept = {3, 5, 19, 21, 23, 24, 8, 10};
    std::set<int> pins;
    const GpioWiring w;
    for (int i = 0; i < kCircuitLines; ++i) {
        const int pin = RaspberryPiHeaderPin(w.Lines[size_t(i)]);
        ASSERT_NE(pin, 0) << w.Lines[size_t(i)];
        EXPECT_FALSE(kept.count(pin)) << CircuitLineName(i) << " on pin " << pin;
        pins.insert(pin);
    }
    EXPECT_EQ(pins.size(), size_t(kCircuitLines));
}

TEST(GpioWiring, HeaderPins) {
    const std::pair<const char*, int> cases[] = {
        {"GPIO4", 7},  {"GPIO17", 11}, {"GPIO21", 40}, {"GPIO27", 13}, {"ID_SDA", 27}, {"ID_SCL", 28},
        {"GPIO28", 0}, {"GPIO04", 0},  {"GPIO", 0},    {"gpio4", 0},   {"GPIO4x", 0},  {"", 0},
    };
    for (const auto& [name, pin] : cases) EXPECT_EQ(RaspberryPiHeaderPin(name), pin) << name;
}

TEST(GpioWiring, NamesFirstThenOffsetsAndEachRefusalSaysWhichBit) {
    std::array<unsigned, kCircuitLines> offsets{};
    EXPECT_EQ(Resolve(Unnamed("gpiochip2", "usb-gpio", 20), ByOffset(), offsets), "ok");
    EXPECT_EQ(offsets[19], 19u);

    // A line named like a number is taken by its name.
    GpioChipInfo odd = Unnamed("gpiochip3", "odd", 40);
    odd.LineNames[30] = "5";
    EXPECT_EQ(Resolve(odd, ByOffset(), offsets), "ok");
    EXPECT_EQ(offsets[5], 30u);

    GpioWiring empty = ByOffset();
    empty.Lines[13] = "";
    GpioWiring missing;
    missing.Lines[12] = "GPIO99";
    GpioWiring twice = ByOffset();
    twice.Lines[19] = "3";
    GpioWiring beyond = ByOffset();
    beyond.Lines[0] = "20";
    const struct {
        GpioChipInfo chip;
        GpioWiring wiring;
        const char* reason;
    } refused[] = {
        {Unnamed("gpiochip2", "usb-gpio", 20), empty, "Für E1.1 ist keine Leitung des GPIO-Chips angegeben."},
        {PiChip(), missing,
         "Der GPIO-Chip gpiochip0 (pinctrl-rp1, 54 Leitungen) hat keine Leitung „GPIO99“ (für E1.0)."},
        {Unnamed("gpiochip2", "usb-gpio", 20), twice,
         "Die Leitung 3 des GPIO-Chips gpiochip2 (usb-gpio, 20 Leitungen) ist zweimal gelegt: für A1.3 und für E1.7."},
        {Unnamed("gpiochip2", "usb-gpio", 20), beyond,
         "Der GPIO-Chip gpiochip2 (usb-gpio, 20 Leitungen) hat zu wenige Leitungen: A1.0 ist auf Leitung 20 gelegt, "
         "die höchste ist 19."},
        {Unnamed("gpiochip1", "", 8), ByOffset(),
         "Der GPIO-Chip gpiochip1 (ohne Bezeichnung, 8 Leitungen) hat zu wenige Leitungen: A3.0 ist auf Leitung 8 "
         "gelegt, die höchste ist 7. Die Schaltung braucht 20 Leitungen."},
    };
    for (const auto& c : refused) EXPECT_EQ(Resolve(c.chip, c.wiring, offsets), c.reason);
}

TEST(GpioWiring, TheChipAskedForByPathNameLabelOrLineName) {
    EXPECT_EQ(GpioChipWanted(GpioWiring{"pinctrl-bcm2711", {}}), "pinctrl-bcm2711");
    EXPECT_EQ(GpioChipWanted(ByOffset()), "");
    for (const char* s : {"gpiochip0", "gpiochip12", "/dev/gpiochip4", "./gpiochip0"})
        EXPECT_TRUE(IsGpioChipPathOrName(s)) << s;
    for (const char* s : {"gpiochip", "gpiochipA", "pinctrl-rp1", "GPIO17", ""})
        EXPECT_FALSE(IsGpioChipPathOrName(s)) << s;

    GpioChipInfo pi = PiChip();
    GpioChipInfo usb = Unnamed("gpiochip3", "GPIO17", 16);  // a label that is another chip's line name
    GpioChipInfo sim = Unnamed("gpiochip4", "gpio-sim", 20);
    sim.LineNames[0] = "GPIO4";
    const std::vector<GpioChipInfo> chips = {pi, usb, sim};
    std::string reason;
    ASSERT_NE(FindGpioChip(chips, "pinctrl-rp1", reason), nullptr);
    EXPECT_EQ(FindGpioChip(chips, "pinctrl-rp1", reason)->Name, "gpiochip0");
    EXPECT_EQ(FindGpioChip(chips, "GPIO22", reason)->Name, "gpiochip0");
    EXPECT_EQ(FindGpioChip(chips, "GPIO17", reason)->Name, "gpiochip3");  // the label first

    EXPECT_EQ(FindGpioChip(chips, "GPIO4", reason), nullptr);
    EXPECT_EQ(reason, "Mehrere GPIO-Chips passen zu „GPIO4“ (gpiochip0, gpiochip4). Bitte den Chip mit seinem "
                      "Namen wählen, etwa gpiochip0.");
    EXPECT_EQ(FindGpioChip(chips, "GPIO99", reason), nullptr);
    EXPECT_EQ(reason, "Kein GPIO-Chip heißt „GPIO99“ oder hat eine Leitung dieses Namens. Gefunden:\n"
                      "gpiochip0 (pinctrl-rp1, 54 Leitungen)\ngpiochip3 (GPIO17, 16 Leitungen)\n"
                      "gpiochip4 (gpio-sim, 20 Leitungen)");
}

TEST(GpioWiring, NoRightSaysWhatToDoOnEachKindOfSystem) {
    const struct {
        bool groupExists, inGroup;
        std::vector<std::string> says;
    } cases[] = {
        {true, false, {"sudo usermod -aG gpio anna, danach neu anmelden"}},
        {true, true, {"in der Gruppe gpio", R"(SUBSYSTEM=="gpio", KERNEL=="gpiochip*", GROUP="gpio", MODE="0660")"}},
        {false,
         false,
         {"nur root", "sudo groupadd -f gpio && sudo usermod -aG gpio anna",
          R"(SUBSYSTEM=="gpio", KERNEL=="gpiochip*", GROUP="gpio", MODE="0660")", "sudo udevadm trigger"}},
    };
    for (const auto& c : cases) {
        const std::string t = GpioNoRightText("/dev/gpiochip0", "anna", c.groupExists, c.inGroup);
        EXPECT_EQ(t.rfind("Kein Zugriff auf den GPIO-Chip /dev/gpiochip0: Zugriff verweigert (EACCES).\n", 0), 0u);
        for (const auto& s : c.says) EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
    }
}

// The test host opens the real backend: a chip that is not there, or a file
// that is no chip, is refused with its reason, and the circuit does nothing.
TEST(GpioWiring, AChipThatIsNotThereIsRefusedAndNothingIsTouched) {
    // A kernel answers ENOTTY for what is no GPIO chip; qemu-user translates
    // no GPIO ioctl and answers ENOSYS, so "is no chip" cannot be seen there.
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    gpiochip_info info{};
    const bool unknown = ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &info) != 0 && errno == ENOSYS;
    close(fd);
    if (unknown)
        GTEST_SKIP() << "this system answers the GPIO ioctl GPIO_GET_CHIPINFO_IOCTL with ENOSYS (qemu-user): "
                        "what is no chip cannot be told from a chip here";
    const std::string folder = MakeTempFolder();
    TestHost host(folder);
    const std::string file = host.ExecutableFolder() + "gpiochip7";
    WriteFileBytes(file, "kein Gerät");
    const std::pair<std::string, std::string> cases[] = {
        {host.ExecutableFolder() + "fehlt/gpiochip9",
         "Den GPIO-Chip " + host.ExecutableFolder() + "fehlt/gpiochip9 gibt es nicht."},
        {file, file + " ist kein GPIO-Chip (kein Gerät)."},
        {"/dev/null", "/dev/null ist kein GPIO-Chip."},
    };
    for (const auto& [chip, reason] : cases) {
        GpioWiring w;
        w.Chip = chip;
        GpioCircuit circuit(host, w);
        const CircuitResult opened = circuit.Open(CircuitSide::Outputs);
        EXPECT_FALSE(opened.Ok());
        EXPECT_EQ(opened.Text, reason);
        EXPECT_EQ(circuit.Chip(), nullptr);
        EXPECT_TRUE(circuit.WriteOutputs(0xFF, 0x0F).Ok());
        uint8_t e1 = 0x5A;
        EXPECT_TRUE(circuit.MeasureInputs(e1).Ok());
        EXPECT_EQ(e1, 0x5A);
    }
    GpioCircuit numbersOnly(host, ByOffset());
    const CircuitResult opened = numbersOnly.Open(CircuitSide::Inputs);
    EXPECT_FALSE(opened.Ok());
    EXPECT_EQ(opened.Text, "Kein GPIO-Chip angegeben: die Belegung nennt nur Nummern. Bitte den Chip wählen.");
}
