// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/LinuxPortIo.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

PortSystemFacts ReadPortSystemFacts() {
    PortSystemFacts facts;
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    facts.programPath = n > 0 ? std::string(buf, size_t(n)) : "<Programmdatei>";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) facts.userName = pw->pw_name;
    // "none [integrity] confidentiality": the mode in brackets is active
    std::ifstream f("/sys/kernel/security/lockdown");
    std::string line;
    if (std::getline(f, line)) {
        const size_t open = line.find('['), close = line.find(']');
        if (open != std::string::npos && close > open) {
            std::string mode = line.substr(open + 1, close - open - 1);
            if (mode != "none") facts.lockdown = mode;
        }
    }
    facts.rawLimited = CurrentStartupRights().limited;
    facts.heldRanges = CurrentStartupRights().held;
    return facts;
}

std::string GermanErrorText(int error) {
    switch (error) {
    case EPERM: return "Vorgang nicht erlaubt (EPERM)";
    case EACCES: return "Zugriff verweigert (EACCES)";
    case ENOENT: return "Datei oder Gerät nicht vorhanden (ENOENT)";
    case ENODEV: return "kein passender Treiber (ENODEV)";
    case ENXIO: return "Gerät nicht erreichbar (ENXIO)";
    case EBUSY: return "Gerät belegt (EBUSY)";
    case EINTR: return "Gerät belegt, Wartezeit abgelaufen (EINTR)";
    case ENOSYS: return "vom System nicht angeboten (ENOSYS)";
    case EINVAL: return "ungültiger Aufruf (EINVAL)";
    case ENOTTY: return "kein Parallelport-Gerät (ENOTTY)";
    case ENOMEM: return "zu wenig Speicher (ENOMEM)";
    case EROFS: return "nur lesbar eingehängt (EROFS)";
    default: return "Systemfehler Nr. " + std::to_string(error);
    }
}

namespace {
// After the start gave up the right, raw access reaches only what it claimed.
std::unique_ptr<RawPortBackend> ProcessRawBackend() {
    auto held = HeldRawPortBackend();
    return held ? std::move(held) : MakeRawPortBackend();
}
}  // namespace

LinuxPortIo::LinuxPortIo() : LinuxPortIo(ProcessRawBackend(), MakeParportBackend(), ReadPortSystemFacts()) {}

LinuxPortIo::LinuxPortIo(std::unique_ptr<RawPortBackend> raw, std::unique_ptr<ParportBackend> parport,
                         PortSystemFacts facts)
    : raw_(std::move(raw)), parport_(std::move(parport)), facts_(std::move(facts)) {}

LinuxPortIo::~LinuxPortIo() { Release(); }

LinuxPortIo::Range* LinuxPortIo::Find(uint16_t port) {
    for (auto& r : ranges_)
        if (port >= r.first && port < r.end) return &r;
    return nullptr;
}

// An access outside every claimed range is dropped (reads give 0xFF), so a
// missing right never faults the process. The device serves only the data
// and control registers; the status register is never used.
uint8_t LinuxPortIo::ReadPort(uint16_t port) {
    Range* r = Find(port);
    if (!r) return 0xFF;
    if (!r->device) return raw_->Read(port);
    if (port == r->first) return r->device->Read(ParportRegister::Data);
    if (port == r->first + 2) return r->device->Read(ParportRegister::Control);
    return 0xFF;
}

void LinuxPortIo::WritePort(uint16_t port, uint8_t value) {
    Range* r = Find(port);
    if (!r) return;
    if (!r->device)
        raw_->Write(port, value);
    else if (port == r->first)
        r->device->Write(ParportRegister::Data, value);
    else if (port == r->first + 2)
        r->device->Write(ParportRegister::Control, value);
}

bool LinuxPortIo::Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) {
    const uint32_t end = uint32_t(first) + count;
    if (count == 0 || end > 0x10000) {
        reason = "Der Portbereich ist ungültig.";
        return false;
    }
    for (const auto& r : ranges_)
        if (r.first == first && r.end == end) return true;  // asked again after simulation was switched off

    std::string deviceText;
    if (use == PortUse::Lpt) {
        const ParportSearch search = parport_->Find(first);
        std::vector<std::pair<std::string, ParportOpenError>> failures;
        for (const auto& name : search.matches) {
            ParportOpenError why;
            if (auto device = parport_->Open(name, why)) {
                ranges_.push_back({first, end, std::move(device)});
                return true;
            }
            failures.emplace_back(name, why);
        }
        deviceText = DeviceDiagnosis(first, search, failures);
    }
    const int err = raw_->Claim(first, count);
    if (err == 0) {
        ranges_.push_back({first, end, nullptr});
        return true;
    }
    reason = deviceText.empty() ? RawDiagnosis(err) : deviceText + "\n\n" + RawDiagnosis(err);
    return false;
}

void LinuxPortIo::Release() {
    ranges_.clear();  // each device releases its claim and closes
    raw_->Release();
}

std::string LinuxPortIo::DeviceDiagnosis(uint16_t base, const ParportSearch& search,
                                         const std::vector<std::pair<std::string, ParportOpenError>>& failures) const {
    std::ostringstream t;
    t << "Parallelport-Gerät: ";
    if (search.matches.empty()) {
        if (search.others.empty() && search.unreadable.empty()) {
            t << "Das System meldet keinen Parallelport. Ist einer eingebaut, fehlen vielleicht die Treiber:\n"
                 "sudo modprobe parport_pc ppdev";
        } else {
            t << "Keiner hat die Basisadresse " << base << ".";
            if (!search.others.empty()) {
                t << " Vorhanden:";
                for (size_t i = 0; i < search.others.size(); ++i)
                    t << (i ? "," : "") << " " << parport_->DevicePath(search.others[i].name) << " (Adresse "
                      << search.others[i].base << ")";
                t << ".";
            }
        }
    }
    for (const auto& [name, why] : failures) {
        if (&name != &failures.front().first) t << "\n";
        t << parport_->DevicePath(name) << " (Adresse " << base << ") lässt sich nicht "
          << (why.atClaim ? "belegen" : "öffnen") << ": " << GermanErrorText(why.error) << ".";
        switch (why.error) {
        case EACCES:
        case EPERM:
            t << "\nBenutzer in die Gruppe lp aufnehmen: sudo usermod -aG lp "
              << (facts_.userName.empty() ? "BENUTZER" : facts_.userName) << ", danach neu anmelden";
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            if (!why.atClaim)
                t << "\nDas Modul ppdev fehlt: sudo modprobe ppdev";
            else if (why.error == ENXIO)
                t << "\nEs ist exklusiv belegt. "
                  << (why.holder.empty() ? "Ein anderes Programm oder ein Treiber (etwa lp) hält es."
                                         : "Es wird gehalten von " + why.holder + ".");
            break;
        case EBUSY:
        case EINTR:
            t << "\n"
              << (why.holder.empty() ? "Ein anderes Programm oder ein Treiber hält es."
                                     : "Es wird gehalten von " + why.holder + ".");
            break;
        default: break;
        }
    }
    for (const auto& u : search.unreadable)
        t << "\n"
          << u.name << ": Basisadresse nicht lesbar" << (u.error ? ": " + GermanErrorText(u.error) : " (keine Zahl)")
          << ".";
    return t.str();
}

std::string LinuxPortIo::RawDiagnosis(int error) const {
    std::ostringstream t;
    t << "Direkter Portzugriff (" << raw_->Way() << "): " << GermanErrorText(error) << ".";
    switch (error) {
    case EPERM:
    case EACCES:
        if (!facts_.lockdown.empty()) {
            t << "\nDer Kernel ist gesperrt (lockdown: " << facts_.lockdown
              << ", meist wegen Secure Boot); er verbietet den direkten Portzugriff auch root.";
        } else if (facts_.rawLimited) {
            t << "\nDas Programm hat sein Recht CAP_SYS_RAWIO gleich beim Start abgegeben, damit es mit setcap nicht "
                 "mehr als seine eigenen Ports freigibt. Erreichbar bleiben nur die Ports, die es vorher belegt hat "
                 "(die eingebauten Adresslisten und die Parallelports des Systems): "
              << (facts_.heldRanges.empty() ? "keine" : PortRangeText(facts_.heldRanges))
              << ".\nFür eine andere Adresse das Programm als root starten.";
        } else {
            t << "\nEr braucht das Recht CAP_SYS_RAWIO, z. B. mit\nsudo setcap cap_sys_rawio+ep " << facts_.programPath
              << "\n(oder das Programm als root starten). Bei gesperrtem Kernel (Secure Boot) ist er auch root "
                 "verboten.";
        }
        break;
    case ENOSYS:
    case ENOENT:
        t << "\nDas System bietet keinen direkten Portzugriff (z. B. in einem Container oder einer virtuellen "
             "Maschine).";
        break;
    default: break;
    }
    return t.str();
}
