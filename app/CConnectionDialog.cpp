// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CConnectionDialog.h"

#include <algorithm>

#include "platform/DataExchange.h"
#include "platform/FileChoice.h"
#include "ports/ConnectionKinds.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"
#include "settings/ConnectionFile.h"

namespace {
// The chip list's first item: no chip named, the one with the wiring's lines is found.
constexpr char kAnyChip[] = "automatisch (nach Leitungsnamen)";
constexpr char kDesignFilter[] =
    "Entwürfe (*.v;*.vhd;*.vhdl;*.wt;*.term)|*.v;*.vhd;*.vhdl;*.wt;*.term|Verilog (*.v)|*.v|VHDL (*.vhd;*.vhdl)|"
    "*.vhd;*.vhdl|Wahrheitstabelle (*.wt)|*.wt|Terme (*.term)|*.term||";

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// How a found chip is kept: by its label where it has one, which stays when
// its number changes (another Pi, another USB port).
std::string ChipKey(const GpioChipInfo& chip) { return chip.Label.empty() ? chip.Name : chip.Label; }

int IndexOfKind(ConnectionKind kind) {
    const auto kinds = ConnectionKinds();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].Kind == kind) return int(i);
    return 0;
}
}  // namespace

const DialogTemplate& ConnectionDialogTemplate() {
    static const DialogTemplate t = [] {
        std::vector<RadioChoice> choices;
        for (const ConnectionKindRow& k : ConnectionKinds()) choices.push_back({k.ChoiceControl, k.ChoiceText});
        return BuildConnectionTemplate(choices);
    }();
    return t;
}

CConnectionDialog::CConnectionDialog(Host& host, const ConnectionSetting& setting)
    : Dialog(host, ConnectionDialogTemplate()), Setting(setting), kindIndex_(IndexOfKind(setting.Kind)) {}

bool CConnectionDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    FillDevices();
    FillChips();
    FillMapping();
    SetText(IDC_CONN_DESIGN, Setting.Simulation.File);
    SetCheck(IDC_CONN_DESIGN_VCD, Setting.Simulation.WriteVcd ? 1 : 0);
    UpdateData(false);
    EnableForKind();
    return true;
}

void CConnectionDialog::DoDataExchange(DataExchange& dx) { dx.Radio(ConnectionKinds()[0].ChoiceControl, kindIndex_); }

ConnectionKind CConnectionDialog::ChosenKind() const { return ConnectionKinds()[size_t(kindIndex_)].Kind; }

bool CConnectionDialog::OnNotify(Notify code, int id) {
    using D = CConnectionDialog;
    if (code == Notify::Clicked)
        for (const ConnectionKindRow& k : ConnectionKinds())
            if (id == k.ChoiceControl) {
                OnKind();
                return true;
            }
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::Clicked, IDC_CONN_REFRESH, &D::OnRefresh),
        On<D>(Notify::CellEdited, IDC_CONN_MAPPING, &D::OnCellEdited),
        On<D>(Notify::Clicked, IDC_CONN_DEFAULTS, &D::OnDefaults),
        On<D>(Notify::Clicked, IDC_CONN_TEST, &D::OnTest),
        On<D>(Notify::Clicked, IDC_CONN_DESIGN_CHOOSE, &D::OnChooseDesign),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

void CConnectionDialog::FillDevices() {
    devices_ = GetHost().Devices().SerialDevices();
    ComboReset(IDC_CONN_DEVICE);
    for (const SerialDeviceInfo& d : devices_) ComboAdd(IDC_CONN_DEVICE, SerialDeviceTitle(d));
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [this](const SerialDeviceInfo& d) { return d.Path == Setting.Arduino.Device; });
    if (found != devices_.end()) {
        ComboSelect(IDC_CONN_DEVICE, int(found - devices_.begin()));
    } else if (!Setting.Arduino.Device.empty()) {
        SetText(IDC_CONN_DEVICE, Setting.Arduino.Device);  // a device not plugged in now, or a path of one's own
    } else if (!devices_.empty()) {
        ComboSelect(IDC_CONN_DEVICE, 0);
    }
}

void CConnectionDialog::FillChips() {
    chips_ = GetHost().Devices().GpioChips();
    ComboReset(IDC_CONN_CHIP);
    ComboAdd(IDC_CONN_CHIP, kAnyChip);
    for (const GpioChipInfo& c : chips_) ComboAdd(IDC_CONN_CHIP, GpioChipTitle(c));
    const std::string& wanted = Setting.Gpio.Chip;
    if (wanted.empty()) {
        ComboSelect(IDC_CONN_CHIP, 0);
        return;
    }
    const auto found = std::find_if(chips_.begin(), chips_.end(), [&wanted](const GpioChipInfo& c) {
        return wanted == ChipKey(c) || wanted == c.Name || wanted == c.Path;
    });
    if (found != chips_.end())
        ComboSelect(IDC_CONN_CHIP, int(found - chips_.begin()) + 1);
    else
        SetText(IDC_CONN_CHIP, wanted);
}

void CConnectionDialog::FillMapping() {
    TableReset(IDC_CONN_MAPPING);
    for (int line = 0; line < kCircuitLines; ++line)
        TableAddRow(IDC_CONN_MAPPING, {CircuitLineName(line), ArduinoPinText(Setting.Arduino.Pins[size_t(line)]),
                                       Setting.Gpio.Lines[size_t(line)]});
}

void CConnectionDialog::EnableForKind() {
    const ConnectionKindRow& row = KindRow(ChosenKind());
    const bool arduino = row.Kind == ConnectionKind::Arduino, gpio = row.Kind == ConnectionKind::GpioChip;
    Enable(IDC_CONN_DEVICE_LABEL, arduino);
    Enable(IDC_CONN_DEVICE, arduino);
    Enable(IDC_CONN_CHIP_LABEL, gpio);
    Enable(IDC_CONN_CHIP, gpio);
    const bool simulated = row.Kind == ConnectionKind::SimulatedCircuit;
    for (int id : {IDC_CONN_DESIGN_LABEL, IDC_CONN_DESIGN, IDC_CONN_DESIGN_CHOOSE, IDC_CONN_DESIGN_VCD})
        Enable(id, simulated);
    const bool wired = row.DefaultWiring != nullptr;
    for (int id : {IDC_CONN_REFRESH, IDC_CONN_MAPPING, IDC_CONN_DEFAULTS}) Enable(id, wired);
    Enable(IDC_CONN_TEST, row.Test != nullptr);
    TableSetEditable(IDC_CONN_MAPPING, kColumnArduinoPin, arduino);
    TableSetEditable(IDC_CONN_MAPPING, kColumnGpioLine, gpio);
}

void CConnectionDialog::OnKind() {
    UpdateData(true);
    EnableForKind();
}

// A board plugged in while the window is open; the choice typed or made stays.
void CConnectionDialog::OnRefresh() {
    Setting = Chosen();
    FillDevices();
    FillChips();
}

// A pin is taken as "D2", "A0" or its number and shown by its name; a text
// that names none is refused and the cell shows what it held.
void CConnectionDialog::OnCellEdited() {
    const int row = NoticeRow(), column = NoticeColumn();
    if (row < 0 || row >= kCircuitLines) return;
    const std::string text = Trimmed(TableCell(IDC_CONN_MAPPING, row, column));
    if (column == kColumnArduinoPin) {
        const int pin = ParseArduinoPin(text);
        if (pin < 0)
            MessageBox("Ungültiger Pin \"" + text + "\" für " + CircuitLineName(row) +
                           ".\n\nErlaubt sind D0 bis D127, A0 bis A15 oder eine Pinnummer von 0 bis 127 "
                           "(14 bis 21 sind A0 bis A7).",
                       "Anschluss", MsgIcon::Warning);
        else
            Setting.Arduino.Pins[size_t(row)] = pin;
        TableSetCell(IDC_CONN_MAPPING, row, column, ArduinoPinText(Setting.Arduino.Pins[size_t(row)]));
    } else if (column == kColumnGpioLine) {
        const bool control =
            std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (text.empty() || control)
            MessageBox("Für " + CircuitLineName(row) + " fehlt die Leitung: ihr Name (z. B. GPIO17) oder ihre Nummer.",
                       "Anschluss", MsgIcon::Warning);
        else
            Setting.Gpio.Lines[size_t(row)] = text;
        TableSetCell(IDC_CONN_MAPPING, row, column, Setting.Gpio.Lines[size_t(row)]);
    }
}

// Only the chosen kind's column: the other wiring is kept as it was.
void CConnectionDialog::OnDefaults() {
    UpdateData(true);
    if (const auto defaults = KindRow(ChosenKind()).DefaultWiring) defaults(Setting);
    FillMapping();
}

void CConnectionDialog::OnChooseDesign() {
    FileDialogRequest req = OpenFileRequest(GetHost(), kDesignFilter);
    const std::string current = Trimmed(GetText(IDC_CONN_DESIGN));
    if (const size_t slash = current.rfind('/'); slash != std::string::npos) {
        req.initialFolder = current.substr(0, slash + 1);
        req.fileName = current.substr(slash + 1);
    }
    if (const auto chosen = ChooseFileWithExtensions(GetHost(), this, req, {"v", "vhd", "vhdl", "wt", "term"}))
        SetText(IDC_CONN_DESIGN, *chosen);
}

ConnectionSetting CConnectionDialog::Chosen() {
    UpdateData(true);
    ConnectionSetting s = Setting;
    s.Kind = ChosenKind();
    const int device = ComboSelection(IDC_CONN_DEVICE);
    s.Arduino.Device = device >= 0 && device < int(devices_.size()) ? devices_[size_t(device)].Path
                                                                    : Trimmed(GetText(IDC_CONN_DEVICE));
    const int chip = ComboSelection(IDC_CONN_CHIP);
    s.Gpio.Chip = chip == 0                                ? std::string()
                  : chip > 0 && chip <= int(chips_.size()) ? ChipKey(chips_[size_t(chip - 1)])
                                                           : Trimmed(GetText(IDC_CONN_CHIP));
    s.Simulation.File = Trimmed(GetText(IDC_CONN_DESIGN));
    s.Simulation.WriteVcd = GetCheck(IDC_CONN_DESIGN_VCD) == 1;
    return s;
}

void CConnectionDialog::OnTest() {
    const ConnectionSetting s = Chosen();
    if (s.Kind == ConnectionKind::Arduino && s.Arduino.Device.empty()) {
        MessageBox("Kein Gerät für den Arduino gewählt.", "Verbindung testen", MsgIcon::Warning);
        return;
    }
    const CircuitResult tested = TestConnection(GetHost(), s);
    MessageBox(tested.Text, "Verbindung testen", tested.Ok() ? MsgIcon::Information : MsgIcon::Error);
}

void CConnectionDialog::OnOK() {
    const ConnectionSetting s = Chosen();
    if (s.Kind == ConnectionKind::Arduino && s.Arduino.Device.empty()) {
        MessageBox("Kein Gerät für den Arduino gewählt: bitte eines aus der Liste wählen oder seinen Pfad eingeben.",
                   "Anschluss", MsgIcon::Warning);
        SetFocus(IDC_CONN_DEVICE);
        return;
    }
    if (s.Kind == ConnectionKind::SimulatedCircuit && s.Simulation.File.empty()) {
        MessageBox("Keine Entwurfsdatei für die simulierte Schaltung gewählt: bitte mit „Datei wählen...“ eine wählen "
                   "oder ihren Pfad eingeben.",
                   "Anschluss", MsgIcon::Warning);
        SetFocus(IDC_CONN_DESIGN);
        return;
    }
    if (const SaveResult saved = SaveConnectionFile(GetHost(), s); !saved.Ok()) {
        MessageBox(saved.Problem, "Fehler", MsgIcon::Error);
        return;  // the window stays
    }
    Setting = s;
    EndDialog(IDOK);
}
