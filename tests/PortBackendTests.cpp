// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux port backends without hardware: the device search over fixture
// folders, the choice between device and raw access with refusing backends,
// and the German diagnosis in the one refusal box.
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "platform/linux/LinuxPortIo.h"
#include "tests/Fixture.h"

namespace {
namespace fs = std::filesystem;

void WriteEntry(const std::string& root, const std::string& name, const std::string& baseAddr) {
    fs::create_directories(root + name);
    WriteFileBytes(root + name + "/base-addr", baseAddr);
}

// What the fakes saw, in order.
struct Journal {
    std::vector<std::string> lines;
};

class FakeRaw : public RawPortBackend {
public:
    FakeRaw(Journal& j, int refuse) : j_(j), refuse_(refuse) {}
    int Claim(uint16_t first, uint16_t count) override {
        j_.lines.push_back("raw claim " + std::to_string(first) + "+" + std::to_string(count));
        return refuse_;
    }
    uint8_t Read(uint16_t port) override {
        j_.lines.push_back("raw read " + std::to_string(port));
        return 0x5A;
    }
    void Write(uint16_t port, uint8_t v) override {
        j_.lines.push_back("raw write " + std::to_string(port) + "=" + std::to_string(v));
    }
    void Release() override { j_.lines.push_back("raw release"); }
    std::string Way() const override { return "ioperm"; }

private:
    Journal& j_;
    int refuse_;
};

class FakeChannel : public ParportChannel {
public:
    explicit FakeChannel(Journal& j) : j_(j) {}
    ~FakeChannel() override { j_.lines.push_back("device release"); }
    uint8_t Read(ParportRegister r) override {
        j_.lines.push_back(r == ParportRegister::Data ? "device read data" : "device read control");
        return 0x21;
    }
    void Write(ParportRegister r, uint8_t v) override {
        j_.lines.push_back(std::string(r == ParportRegister::Data ? "device data=" : "device control=") +
                           std::to_string(v));
    }

private:
    Journal& j_;
};

class FakeParport : public ParportBackend {
public:
    FakeParport(Journal& j, ParportSearch s, std::map<std::string, ParportOpenError> refusals)
        : j_(j), search_(std::move(s)), refusals_(std::move(refusals)) {}
    ParportSearch Find(uint16_t) override { return search_; }
    std::string DevicePath(const std::string& name) const override { return "/dev/" + name; }
    std::unique_ptr<ParportChannel> Open(const std::string& name, ParportOpenError& why) override {
        j_.lines.push_back("device open " + name);
        if (auto it = refusals_.find(name); it != refusals_.end()) {
            why = it->second;
            return nullptr;
        }
        return std::make_unique<FakeChannel>(j_);
    }

private:
    Journal& j_;
    ParportSearch search_;
    std::map<std::string, ParportOpenError> refusals_;
};

const PortSystemFacts kFacts{"/opt/quendrix/quendrix", "anna", ""};

const std::string kRawNeedsRight =
    "Direkter Portzugriff (ioperm): Vorgang nicht erlaubt (EPERM).\n"
    "Er braucht das Recht CAP_SYS_RAWIO, z. B. mit\nsudo setcap cap_sys_rawio+ep /opt/quendrix/quendrix\n"
    "(oder das Programm als root starten). Bei gesperrtem Kernel (Secure Boot) ist er auch root verboten.";
}  // namespace

TEST(ParportSearchTest, FindsTheDeviceByTheFirstNumberOfItsBaseAddress) {
    const std::string root = MakeTempFolder();
    struct Case {
        const char* name;
        std::map<std::string, std::string> entries;  // parportN -> base-addr bytes; "<dir>": not a file
        std::vector<std::string> matches;
        size_t others;
        std::vector<std::string> unreadable;
    } cases[] = {
        {"no device", {}, {}, 0, {}},
        {"one matching", {{"parport0", "888\t1912\n"}}, {"parport0"}, 0, {}},
        {"two ports", {{"parport0", "632\t1656\n"}, {"parport1", "888\t1912\n"}}, {"parport1"}, 1, {}},
        {"second number is ours", {{"parport0", "632\t888\n"}}, {}, 1, {}},
        {"unreadable and garbage entries",
         {{"parport0", "<dir>"}, {"parport1", "0x378\n"}, {"parport2", "888\n"}},
         {"parport2"},
         0,
         {"parport0", "parport1"}},
        {"ordered by number",
         {{"parport10", "888\t1912\n"}, {"parport2", " 888 1912\n"}, {"lp0", "888\n"}},
         {"parport2", "parport10"},
         0,
         {}},
    };
    for (const auto& c : cases) {
        const std::string proc = root + c.name + "/proc/";
        fs::create_directories(proc);
        for (const auto& [name, bytes] : c.entries) {
            if (bytes == "<dir>")
                fs::create_directories(proc + name + "/base-addr");
            else
                WriteEntry(proc, name, bytes);
        }
        const ParportSearch s = FindParports({proc, root + "missing/"}, 888);
        EXPECT_EQ(s.matches, c.matches) << c.name;
        EXPECT_EQ(s.others.size(), c.others) << c.name;
        std::vector<std::string> unreadable;
        for (const auto& u : s.unreadable) unreadable.push_back(u.name);
        EXPECT_EQ(unreadable, c.unreadable) << c.name;
    }
    fs::remove_all(root);
}

TEST(ParportSearchTest, AFolderWithoutBaseAddressesAddsNothingAndANameCountsOnce) {
    const std::string root = MakeTempFolder();
    WriteEntry(root + "proc/", "parport0", "888\t1912\n");
    fs::create_directories(root + "sys/parport0");   // the class folder holds no base-addr
    WriteEntry(root + "sys/", "parport0", "632\n");  // seen in the first folder already
    fs::create_directories(root + "sys/parport1");
    const ParportSearch s = FindParports({root + "proc/", root + "sys/"}, 888);
    EXPECT_EQ(s.matches, std::vector<std::string>{"parport0"});
    EXPECT_TRUE(s.others.empty());
    EXPECT_TRUE(s.unreadable.empty());
    fs::remove_all(root);
}

// The real device backend against files that are no parport device: the
// open and claim path and its errors, without root and without hardware.
TEST(ParportDeviceTest, RefusesWhatIsNoDeviceWithTheSystemsReason) {
    const std::string root = MakeTempFolder();
    WriteEntry(root + "proc/", "parport0", "888\t1912\n");
    WriteEntry(root + "proc/", "parport1", "632\t1656\n");
    fs::create_directories(root + "dev");
    WriteFileBytes(root + "dev/parport0", "");  // a plain file: the ioctls are not understood
    // A kernel answers ENOTTY for a plain file; qemu-user translates no ppdev
    // ioctl and answers ENOSYS for every file, so nothing here can be seen.
    const int fd = open((root + "dev/parport0").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const bool unknown = ioctl(fd, PPCLAIM) != 0 && errno == ENOSYS;
    close(fd);
    if (unknown) {
        fs::remove_all(root);
        GTEST_SKIP() << "this system answers the ppdev ioctl PPCLAIM with ENOSYS (qemu-user): "
                        "a plain file cannot be told from a device here";
    }
    auto backend = MakeParportBackend({root + "proc/"}, root + "dev/");
    EXPECT_EQ(backend->DevicePath("parport0"), root + "dev/parport0");

    ParportOpenError why;
    EXPECT_EQ(backend->Open("parport0", why), nullptr);
    EXPECT_TRUE(why.atClaim);
    EXPECT_EQ(why.error, ENOTTY);

    EXPECT_EQ(backend->Open("parport1", why), nullptr);  // no node
    EXPECT_FALSE(why.atClaim);
    EXPECT_EQ(why.error, ENOENT);
    fs::remove_all(root);
}

TEST(LinuxPortIoTest, ChoosesTheDeviceForTheLptAndRawAccessOtherwise) {
    struct Case {
        const char* name;
        PortUse use;
        uint16_t first, count;
        ParportSearch search;
        std::map<std::string, ParportOpenError> refusals;
        int rawRefusal;
        std::vector<std::string> journal;
    } cases[] = {
        {"LPT on its device", PortUse::Lpt, 888, 3, {{"parport0"}, {}, {}}, {}, EPERM, {"device open parport0"}},
        {"second matching device after a refused first",
         PortUse::Lpt,
         888,
         3,
         {{"parport0", "parport1"}, {}, {}},
         {{"parport0", {false, EACCES, ""}}},
         EPERM,
         {"device open parport0", "device open parport1"}},
        {"LPT address no device serves",
         PortUse::Lpt,
         956,
         3,
         {{}, {{"parport0", 888}}, {}},
         {},
         0,
         {"raw claim 956+3"}},
        {"LPT device refused, raw granted",
         PortUse::Lpt,
         888,
         3,
         {{"parport0"}, {}, {}},
         {{"parport0", {true, EBUSY, ""}}},
         0,
         {"device open parport0", "raw claim 888+3"}},
        {"gameport never asks the device",
         PortUse::Gameport,
         888,
         1,
         {{"parport0"}, {}, {}},
         {},
         0,
         {"raw claim 888+1"}},
    };
    for (const auto& c : cases) {
        Journal j;
        LinuxPortIo io(std::make_unique<FakeRaw>(j, c.rawRefusal),
                       std::make_unique<FakeParport>(j, c.search, c.refusals), kFacts);
        std::string reason;
        EXPECT_TRUE(io.Claim(c.use, c.first, c.count, reason)) << c.name << ": " << reason;
        EXPECT_EQ(j.lines, c.journal) << c.name;
    }
}

TEST(LinuxPortIoTest, DeviceServesDataAndControlAndLetsGoAfterTheExitZeros) {
    Journal j;
    LinuxPortIo io(std::make_unique<FakeRaw>(j, 0),
                   std::make_unique<FakeParport>(j, ParportSearch{{"parport0"}, {}, {}},
                                                 std::map<std::string, ParportOpenError>{}),
                   kFacts);
    std::string reason;
    ASSERT_TRUE(io.Claim(PortUse::Lpt, 888, 3, reason));
    ASSERT_TRUE(io.Claim(PortUse::Gameport, 544, 1, reason));
    ASSERT_TRUE(io.Claim(PortUse::Lpt, 888, 3, reason));  // again after simulation: the same device
    j.lines.clear();
    io.WritePort(888, 0x5A);
    io.WritePort(890, 0x0B);  // the register byte as it is
    io.WritePort(889, 0xFF);  // status: never reaches the device
    EXPECT_EQ(io.ReadPort(888), 0x21);
    EXPECT_EQ(io.ReadPort(890), 0x21);
    io.WritePort(544, 0x00);
    EXPECT_EQ(io.ReadPort(544), 0x5A);
    io.WritePort(700, 1);  // unclaimed: dropped
    EXPECT_EQ(io.ReadPort(700), 0xFF);
    // exit: the zeros, then the release
    io.WritePort(888, 0);
    io.WritePort(890, 0);
    io.Release();
    io.WritePort(888, 7);  // after the release nothing reaches a port
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"device data=90", "device control=11", "device read data",
                                        "device read control", "raw write 544=0", "raw read 544", "device data=0",
                                        "device control=0", "device release", "raw release"}));
}

TEST(LinuxPortIoTest, RefusalSaysWhatIsMissingInGerman) {
    struct Case {
        const char* name;
        PortUse use;
        ParportSearch search;
        std::map<std::string, ParportOpenError> refusals;
        int rawRefusal;
        PortSystemFacts facts;
        std::string reason;
    } cases[] = {
        {"no parallel port at all",
         PortUse::Lpt,
         {},
         {},
         EPERM,
         kFacts,
         "Parallelport-Gerät: Das System meldet keinen Parallelport. Ist einer eingebaut, fehlen vielleicht die "
         "Treiber:\nsudo modprobe parport_pc ppdev\n\n" +
             kRawNeedsRight},
        {"another base address",
         PortUse::Lpt,
         {{}, {{"parport0", 632}, {"parport1", 956}}, {}},
         {},
         EPERM,
         kFacts,
         "Parallelport-Gerät: Keiner hat die Basisadresse 888. Vorhanden: /dev/parport0 (Adresse 632), "
         "/dev/parport1 (Adresse 956).\n\n" +
             kRawNeedsRight},
        {"not in group lp",
         PortUse::Lpt,
         {{"parport0"}, {}, {}},
         {{"parport0", {false, EACCES, ""}}},
         EPERM,
         kFacts,
         "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht öffnen: Zugriff verweigert (EACCES).\n"
         "Benutzer in die Gruppe lp aufnehmen: sudo usermod -aG lp anna, danach neu anmelden\n\n" +
             kRawNeedsRight},
        {"user unknown",
         PortUse::Lpt,
         {{"parport0"}, {}, {}},
         {{"parport0", {false, EPERM, ""}}},
         ENOSYS,
         {"/q", "", ""},
         "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht öffnen: Vorgang nicht erlaubt (EPERM).\n"
         "Benutzer in die Gruppe lp aufnehmen: sudo usermod -aG lp BENUTZER, danach neu anmelden\n\n"
         "Direkter Portzugriff (ioperm): vom System nicht angeboten (ENOSYS).\nDas System bietet keinen direkten "
         "Portzugriff (z. B. in einem Container oder einer virtuellen Maschine)."},
        {"module missing",
         PortUse::Lpt,
         {{"parport0"}, {}, {{"parport3", EACCES}}},
         {{"parport0", {false, ENODEV, ""}}},
         EPERM,
         {"/q", "anna", "integrity"},
         "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht öffnen: kein passender Treiber (ENODEV).\n"
         "Das Modul ppdev fehlt: sudo modprobe ppdev\n"
         "parport3: Basisadresse nicht lesbar: Zugriff verweigert (EACCES).\n\n"
         "Direkter Portzugriff (ioperm): Vorgang nicht erlaubt (EPERM).\nDer Kernel ist gesperrt (lockdown: "
         "integrity, meist wegen Secure Boot); er verbietet den direkten Portzugriff auch root."},
        {"busy, holder known",
         PortUse::Lpt,
         {{"parport0"}, {}, {}},
         {{"parport0", {true, EBUSY, "PID 4711 (cupsd)"}}},
         EPERM,
         kFacts,
         "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht belegen: Gerät belegt (EBUSY).\n"
         "Es wird gehalten von PID 4711 (cupsd).\n\n" +
             kRawNeedsRight},
        {"busy, holder unknown",
         PortUse::Lpt,
         {{"parport0"}, {}, {}},
         {{"parport0", {true, EINTR, ""}}},
         EPERM,
         kFacts,
         "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht belegen: Gerät belegt, Wartezeit "
         "abgelaufen (EINTR).\nEin anderes Programm oder ein Treiber hält es.\n\n" +
             kRawNeedsRight},
        {"held exclusively",
         PortUse::Lpt,
         {{"parport0"}, {}, {}},
         {{"parport0", {true, ENXIO, "PID 815 (lptsperre)"}}},
         EPERM,
         kFacts,
         "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht belegen: Gerät nicht erreichbar (ENXIO).\n"
         "Es ist exklusiv belegt. Es wird gehalten von PID 815 (lptsperre).\n\n" +
             kRawNeedsRight},
        {"right given up at start",
         PortUse::Gameport,
         {},
         {},
         EPERM,
         {"/opt/quendrix/quendrix", "anna", "", true, {{632, 3}, {513, 1}, {888, 3}}},
         "Direkter Portzugriff (ioperm): Vorgang nicht erlaubt (EPERM).\nDas Programm hat sein Recht CAP_SYS_RAWIO "
         "gleich beim Start abgegeben, damit es mit setcap nicht mehr als seine eigenen Ports freigibt. Erreichbar "
         "bleiben nur die Ports, die es vorher belegt hat (die eingebauten Adresslisten und die Parallelports des "
         "Systems): 513, 632–634, 888–890.\nFür eine andere Adresse das Programm als root starten."},
        {"gameport: raw access only", PortUse::Gameport, {{"parport0"}, {}, {}}, {}, EPERM, kFacts, kRawNeedsRight},
        {"no /dev/port either",
         PortUse::Gameport,
         {},
         {},
         ENOENT,
         kFacts,
         "Direkter Portzugriff (ioperm): Datei oder Gerät nicht vorhanden (ENOENT).\nDas System bietet keinen "
         "direkten Portzugriff (z. B. in einem Container oder einer virtuellen Maschine)."},
    };
    for (const auto& c : cases) {
        Journal j;
        LinuxPortIo io(std::make_unique<FakeRaw>(j, c.rawRefusal),
                       std::make_unique<FakeParport>(j, c.search, c.refusals), c.facts);
        std::string reason;
        EXPECT_FALSE(io.Claim(c.use, 888, c.use == PortUse::Lpt ? 3 : 1, reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        io.WritePort(888, 1);  // refused: nothing reaches a backend
        EXPECT_EQ(j.lines.back().rfind("raw claim", 0), 0u) << c.name;
    }
    for (int err : {EPERM, EACCES, ENOENT, ENODEV, EBUSY, ENOSYS}) {
        const std::string text = GermanErrorText(err);
        EXPECT_EQ(text.find("Systemfehler"), std::string::npos) << err;
        EXPECT_EQ(text.find("not"), std::string::npos) << err;
    }
}

// After the start gave up CAP_SYS_RAWIO, raw access reaches the ranges claimed
// before, through the backend that holds them, and nothing else.
TEST(LinuxPortIoTest, AfterTheRightIsGivenUpOnlyTheHeldRangesAreReached) {
    Journal j;
    FakeRaw claimed(j, EPERM);  // the system refuses every new claim now
    const std::vector<PortRange> held{{888, 3}, {513, 1}};
    PortSystemFacts facts{"/opt/quendrix/quendrix", "bernd", "", true, held};
    LinuxPortIo io(std::make_unique<HeldRawPorts>(claimed, held),
                   std::make_unique<FakeParport>(j, ParportSearch{{"parport0"}, {}, {}},
                                                 std::map<std::string, ParportOpenError>{
                                                     {"parport0", {false, EACCES, ""}}}),
                   facts);
    std::string reason;
    EXPECT_TRUE(io.Claim(PortUse::Lpt, 888, 3, reason)) << reason;
    EXPECT_TRUE(io.Claim(PortUse::Gameport, 513, 1, reason)) << reason;
    io.WritePort(888, 0x41);
    io.WritePort(890, 0x0F);
    EXPECT_EQ(io.ReadPort(513), 0x5A);
    for (auto [first, count] : {std::pair{889, 3}, std::pair{544, 1}, std::pair{1000, 3}}) {
        EXPECT_FALSE(io.Claim(PortUse::Gameport, uint16_t(first), uint16_t(count), reason)) << first;
        EXPECT_NE(reason.find("beim Start abgegeben"), std::string::npos) << reason;
        EXPECT_NE(reason.find("513, 888–890"), std::string::npos) << reason;
    }
    io.Release();
    io.WritePort(888, 1);  // released: dropped
    EXPECT_EQ(j.lines, (std::vector<std::string>{"device open parport0", "raw write 888=65", "raw write 890=15",
                                                 "raw read 513"}));
    // a later claim is served again without the system: the right stays given up
    EXPECT_TRUE(io.Claim(PortUse::Gameport, 513, 1, reason));
    EXPECT_EQ(PortRangeText({{956, 3}, {513, 1}, {632, 3}}), "513, 632–634, 956–958");
}

// The whole road as the user walks it: the LPT choice, the device refused and
// raw access refused, one box that says both, then simulation.
TEST_F(MainDialogTest, RefusalBoxCarriesTheDiagnosisOfTheBackend) {
    Journal j;
    LinuxPortIo io(std::make_unique<FakeRaw>(j, EPERM),
                   std::make_unique<FakeParport>(j, ParportSearch{{"parport0"}, {}, {}},
                                                 std::map<std::string, ParportOpenError>{
                                                     {"parport0", {false, EACCES, ""}}}),
                   kFacts);
    host.bus.claimThrough = &io;
    auto& d = Start();
    const size_t before = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().text,
              "Kein Zugriff auf die Ports ab Adresse 888.\n\n"
              "Parallelport-Gerät: /dev/parport0 (Adresse 888) lässt sich nicht öffnen: Zugriff verweigert (EACCES).\n"
              "Benutzer in die Gruppe lp aufnehmen: sudo usermod -aG lp anna, danach neu anmelden\n\n" +
                  kRawNeedsRight + "\n\nDie Ports werden jetzt simuliert.");
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    EXPECT_TRUE(host.bus.claims.empty());
}
