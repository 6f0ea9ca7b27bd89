// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "ports/ConnectionKinds.h"

namespace {

constexpr int kPeriodMin = 1;
constexpr int kPeriodMax = 100000;
constexpr const char* kProtocolMissing = "Nach \"--protocol\" fehlt die Protokolldatei.";

CommandLineParse Fail(const std::string& message) {
    CommandLineParse result;
    result.Ok = false;
    result.Error = message + "\nHilfe: quendrix --help\n";
    result.ExitStatus = kExitBadOption;
    return result;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A whole number from min to max that is all of text.
std::optional<int> ParseWhole(std::string_view text, int base, int min, int max) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return int(value);
}

// Decimal, as in the address lists, or hexadecimal with 0x.
std::optional<uint16_t> ParseAddress(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto value = ParseWhole(text, base, 1, 0xFFFF);
    if (!value) return std::nullopt;
    return uint16_t(*value);
}

bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-' && arg[1] == '-'; }

CommandLineParse ParseVcd(const std::vector<std::string>& args) {
    CommandLineParse result;
    result.Command.Action = CommandLine::Mode::Vcd;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--vectors") {
            if (result.Command.Vectors) return Fail("Die Option \"--vectors\" ist doppelt angegeben.");
            result.Command.Vectors = true;
        } else if (IsOption(args[i])) {
            if (files.size() < 2)
                return Fail("--vcd erwartet eine Protokolldatei und eine VCD-Datei: quendrix --vcd EIN.prt AUS.vcd");
            return Fail("Unbekannte Option " + Quoted(args[i]) + ".");
        } else if (files.size() == 2) {
            return Fail("Unerwartetes Argument " + Quoted(args[i]) + ".");
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() < 2)
        return Fail("--vcd erwartet eine Protokolldatei und eine VCD-Datei: quendrix --vcd EIN.prt AUS.vcd");
    result.Command.Input = files[0];
    result.Command.Output = files[1];
    return result;
}

// The options after the file of --check and --run; a value follows its name
// as the next argument or after '='. Each may be given once.
struct Options {
    bool simulate = false;
    std::optional<uint16_t> lpt, gameport;
    // the kinds named by their options, in the order given, with their devices
    std::vector<std::pair<const ConnectionKindRow*, std::string>> boards;
    std::optional<int> period;
    std::optional<std::pair<PatternCriterion, int>> criterion;
    std::optional<std::string> protocol;
};

std::optional<CommandLineParse> ReadOptions(const std::vector<std::string>& args, size_t from, bool run, Options& o) {
    std::vector<std::string> seen;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!IsOption(arg)) return Fail("Unerwartetes Argument " + Quoted(arg) + ".");
        std::string name = arg;
        std::optional<std::string> value;
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const bool isCriterion = name == "--steps" || name == "--passes" || name == "--ms";
        const ConnectionKindRow* board = KindOfOption(name);
        const bool isBoard = board != nullptr;
        const bool known = name == "--simulate" || name == "--lpt" || name == "--gameport" || isBoard ||
                           (!run && name == "--period") || (run && (isCriterion || name == "--protocol"));
        if (!known) return Fail("Unbekannte Option " + Quoted(name) + ".");
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return Fail("Die Option " + Quoted(name) + " ist doppelt angegeben.");
        seen.push_back(name);
        if (isCriterion && o.criterion)
            return Fail("Nur eine der Optionen \"--steps\", \"--passes\" und \"--ms\" ist möglich.");
        if (name == "--simulate") {
            if (value) return Fail("Die Option \"--simulate\" hat keinen Wert.");
            o.simulate = true;
            continue;
        }
        const bool isAddress = name == "--lpt" || name == "--gameport";
        if (!value) {
            if (i + 1 >= args.size() || IsOption(args[i + 1]))
                return Fail(name == "--period"     ? "Nach \"--period\" fehlt die Zeit in Millisekunden."
                            : name == "--protocol" ? std::string(kProtocolMissing)
                            : isAddress            ? "Nach " + Quoted(name) + " fehlt die Adresse."
                            : isBoard              ? std::string(board->OptionMissing)
                                                   : "Nach " + Quoted(name) + " fehlt die Anzahl.");
            value = args[++i];
        }
        if (name == "--protocol") {
            if (value->empty()) return Fail(kProtocolMissing);
            o.protocol = *value;
            continue;
        }
        if (isBoard) {
            if (value->empty()) return Fail(std::string(board->OptionMissing));
            o.boards.emplace_back(board, *value);
            continue;
        }
        if (isAddress) {
            const auto address = ParseAddress(*value);
            if (!address)
                return Fail("Ungültige Adresse " + Quoted(*value) + " für " + name +
                            ": erwartet wird eine Zahl von 1 bis 65535, dezimal oder hexadezimal mit 0x.");
            (name == "--lpt" ? o.lpt : o.gameport) = *address;
            continue;
        }
        // --period and the criteria: 1 to 100000, as the window's fields
        const auto number = ParseWhole(*value, 10, kPeriodMin, kPeriodMax);
        if (name == "--period") {
            if (!number)
                return Fail("Ungültige Zeit " + Quoted(*value) +
                            " für --period: erwartet wird eine ganze Zahl von 1 bis 100000 (Millisekunden).");
            o.period = *number;
            continue;
        }
        if (!number)
            return Fail("Ungültige Anzahl " + Quoted(*value) + " für " + name +
                        ": erwartet wird eine ganze Zahl von 1 bis 100000.");
        o.criterion = {name == "--steps"    ? PatternCriterion::Steps
                       : name == "--passes" ? PatternCriterion::Passes
                                            : PatternCriterion::Milliseconds,
                       *number};
    }
    return std::nullopt;
}

// What --check and --run share: the file, then the options, of which
// --simulate excludes the addresses.
std::optional<CommandLineParse> ReadFileAndOptions(const std::vector<std::string>& args, bool run, Options& o) {
    if (args.size() < 2 || IsOption(args[1]))
        return Fail(run ? "--run erwartet eine Musterdatei." : "--check erwartet eine Protokolldatei.");
    if (auto failed = ReadOptions(args, 2, run, o)) return failed;
    if (o.simulate && (o.lpt || o.gameport))
        return Fail("--simulate kann nicht zusammen mit --lpt oder --gameport angegeben werden.");
    // one connection at a time: the PC ports or one of the kinds with an option
    if (o.boards.size() > 1) {
        // named in the table's order, whichever was given first
        const ConnectionKindRow* first = std::min(o.boards[0].first, o.boards[1].first);
        const ConnectionKindRow* second = std::max(o.boards[0].first, o.boards[1].first);
        return Fail(std::string(first->Option) + " und " + std::string(second->Option) +
                    " können nicht zusammen angegeben werden.");
    }
    if (o.boards.empty()) return std::nullopt;
    const std::string board(o.boards[0].first->Option);
    if (o.simulate) return Fail("--simulate kann nicht zusammen mit " + board + " angegeben werden.");
    if (o.lpt || o.gameport) return Fail(board + " kann nicht zusammen mit --lpt oder --gameport angegeben werden.");
    return std::nullopt;
}

CommandLineParse PortCommand(CommandLine::Mode mode, const std::string& input, const Options& o) {
    CommandLineParse result;
    CommandLine& cmd = result.Command;
    cmd.Action = mode;
    cmd.Input = input;
    cmd.Simulate = o.simulate;
    cmd.LptAddress = o.lpt.value_or(0);
    cmd.GameportAddress = o.gameport.value_or(0);
    if (!o.boards.empty()) {
        cmd.Board = o.boards[0].first->Kind;
        cmd.Device = o.boards[0].second;
    }
    return result;
}

CommandLineParse ParseCheck(const std::vector<std::string>& args) {
    Options o;
    if (auto failed = ReadFileAndOptions(args, false, o)) return *failed;
    const bool board = !o.boards.empty();
    if (!o.simulate && !board && !o.lpt && !o.gameport)
        return Fail("--check braucht --simulate oder --lpt und --gameport.");
    if (!o.simulate && !board && (!o.lpt || !o.gameport))
        return Fail("--lpt und --gameport müssen zusammen angegeben werden.");
    CommandLineParse result = PortCommand(CommandLine::Mode::Check, args[1], o);
    result.Command.PeriodMs = o.period.value_or(result.Command.PeriodMs);
    return result;
}

CommandLineParse ParseRun(const std::vector<std::string>& args) {
    Options o;
    if (auto failed = ReadFileAndOptions(args, true, o)) return *failed;
    if (!o.simulate && o.boards.empty() && !o.lpt) return Fail("--run braucht --simulate oder --lpt.");
    // A protocol records the circuit's answer; on the PC ports only the
    // gameport measures one, and a recorded 0 would fail the real circuit's check.
    if (o.protocol && !o.simulate && o.boards.empty() && !o.gameport)
        return Fail("--protocol braucht --gameport: ohne Gameport misst --run keine Eingänge.");
    CommandLineParse result = PortCommand(CommandLine::Mode::Run, args[1], o);
    if (o.criterion) std::tie(result.Command.RunCriterion, result.Command.RunCount) = *o.criterion;
    result.Command.Protocol = o.protocol.value_or("");
    return result;
}

// The single-dash options Qt documents for every application (QApplication
// and QGuiApplication); true in the second field when a value follows.
constexpr std::pair<std::string_view, bool> kQtOptions[] = {
    {"-style", true},         {"-stylesheet", true},      {"-widgetcount", false},       {"-reverse", false},
    {"-qmljsdebugger", true}, {"-platform", true},        {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true},        {"-qwindowgeometry", true}, {"-qwindowicon", true},        {"-qwindowtitle", true},
    {"-session", true},       {"-display", true},         {"-geometry", true},           {"-nograb", false},
    {"-dograb", false},       {"-sync", false},
};

// The window with Qt's own options: anything else (a mistyped "-vcd") would
// reach Qt, which aborts without a display or opens the window and blocks a
// script.
CommandLineParse ParseQtOptions(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') return Fail("Unerwartetes Argument " + Quoted(arg) + ".");
        const size_t eq = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, eq);
        const auto known = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                        [name](const auto& o) { return o.first == name; });
        if (IsOption(arg) || known == std::end(kQtOptions)) return Fail("Unbekannte Option " + Quoted(name) + ".");
        if (known->second && eq == std::string::npos) {
            if (i + 1 >= args.size()) return Fail("Nach " + Quoted(name) + " fehlt der Wert.");
            ++i;  // its value
        }
    }
    return {};
}

}  // namespace

CommandLineParse ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        if (args.size() > 1) return Fail("Unerwartetes Argument " + Quoted(args[1]) + ".");
        CommandLineParse result;
        result.Command.Action = CommandLine::Mode::Help;
        return result;
    }
    if (first == "--vcd") return ParseVcd(args);
    if (first == "--check") return ParseCheck(args);
    if (first == "--run") return ParseRun(args);
    if (IsOption(first)) return Fail("Unbekannte Option " + Quoted(first) + ".");
    if (first.size() > 1 && first[0] == '-') return ParseQtOptions(args);
    return Fail("Unerwartetes Argument " + Quoted(first) + ".");
}

CommandLineParse ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

namespace {
// The synopsis of --check or --run: its fixed part, then the options of the
// kinds on the next line below the parenthesis ("--arduino GERÄT | --gpio CHIP").
std::string Synopsis(const std::string& head, const std::string& tail) {
    std::string text = head + " |\n" + std::string(head.find('(') + 1, ' ');
    bool first = true;
    for (const ConnectionKindRow& k : ConnectionKinds()) {
        if (k.Option.empty()) continue;
        text += (first ? "" : " | ") + std::string(k.Option) + " " + std::string(k.OptionValue);
        first = false;
    }
    return text + ")" + tail + "\n";
}

// One option of a mode: its name and value in a column of 20, then its text.
std::string OptionLine(std::string_view name, std::string_view text) {
    size_t width = 0;
    for (const char c : name) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return "  " + std::string(name) + std::string(width < 20 ? 20 - width : 1, ' ') + std::string(text) + "\n";
}

std::string KindOptionLines(bool run) {
    std::string text;
    for (const ConnectionKindRow& k : ConnectionKinds())
        if (!k.Option.empty())
            text += OptionLine(std::string(k.Option) + " " + std::string(k.OptionValue), run ? k.RunHelp : k.CheckHelp);
    return text;
}
}  // namespace

std::string CommandLineHelp() {
    const std::string runHead = "  quendrix --run MUSTER.txt (--simulate | --lpt ADRESSE [--gameport ADRESSE]";
    return "Aufruf:\n"
           "  quendrix\n"
           "      öffnet das Fenster.\n"
           "  quendrix --vcd EIN.prt AUS.vcd [--vectors]\n"
           "      wandelt ein Protokoll in einen Value Change Dump (VCD) für GTKWave oder PulseView:\n"
           "      jedes Bit als eigenes Signal; mit --vectors auch jedes Register als Vektor\n"
           "      (GTKWave; PulseView aus Debian 12 liest solche Dateien nicht).\n" +
           Synopsis("  quendrix --check EIN.prt (--simulate | --lpt ADRESSE --gameport ADRESSE", " [--period MS]") +
           "      prüft die Schaltung gegen ein Protokoll: gibt jede abweichende Zeile aus\n"
           "      (Zeile, A1, A3, E1 aufgezeichnet, E1 gemessen) und die Zusammenfassung.\n" +
           Synopsis(runHead, " [--steps N | --passes N | --ms N]\n" + std::string(runHead.find('(') + 1, ' ') +
                                 "[--protocol DATEI.prt]") +
           "      gibt ein Ausgabemuster ohne Fenster aus, bis zum Kriterium oder endlos bis\n"
           "      Strg+C, SIGTERM oder SIGHUP; danach stehen die Ausgänge auf 0.\n"
           "  quendrix --help\n"
           "      zeigt diese Hilfe.\n"
           "\n"
           "Optionen von --check:\n"
           "  --simulate          Ports simulieren (die Ausgänge kommen als Eingänge zurück)\n"
           "  --lpt ADRESSE       Basisadresse des Parallelports, z. B. 888 oder 0x378\n"
           "  --gameport ADRESSE  Adresse des Gameports, z. B. 513 oder 0x201\n" +
           KindOptionLines(false) +
           "  --period MS         eine Zeile alle MS Millisekunden, 1 bis 100000 (Standard 100)\n"
           "Pause, Schleifengrenze und Kalibrierung kommen aus Settings.dat.\n"
           "\n"
           "Optionen von --run:\n"
           "  --simulate          Ports simulieren\n"
           "  --lpt ADRESSE       Basisadresse des Parallelports, z. B. 888 oder 0x378\n"
           "  --gameport ADRESSE  misst nach jedem Schritt den Gameport (ohne: keine Eingänge)\n" +
           KindOptionLines(true) +
           "  --steps N           endet nach N ausgegebenen Zeilen (1 bis 100000)\n"
           "  --passes N          endet nach N Durchgängen (1 bis 100000)\n"
           "  --ms N              endet nach N Millisekunden (1 bis 100000, mindestens 10)\n"
           "  --protocol DATEI    zeichnet jede Änderung der Ausgänge mit den gemessenen Eingängen\n"
           "                      auf wie das Fenster \"mit Ausgangsmuster\" (eine vorhandene Datei\n"
           "                      wird überschrieben; jede Zeile steht sofort in der Datei); braucht\n"
           "                      --simulate, --gameport oder eine andere Verbindung als die PC-Ports\n"
           "Ohne --steps, --passes und --ms läuft das Muster endlos. Pause, Schleifengrenze und\n"
           "Kalibrierung kommen aus Settings.dat; Ein- und Ausgänge werden nicht invertiert.\n"
           "\n"
           "Die Zuordnung der Pins des Arduino und der Leitungen des GPIO-Chips zu den Bits\n"
           "kommt aus Connection.txt neben Settings.dat (Fenster \"Anschluss\"), sonst gilt\n"
           "die Standardzuordnung.\n"
           "\n"
           "Rückgabewerte:\n"
           "  --vcd:    0 umgewandelt; 1 Protokoll abgelehnt oder VCD-Datei nicht schreibbar;\n"
           "            2 falscher Aufruf oder VCD-Datei gleich der Protokolldatei\n"
           "  --run:    0 Muster ausgegeben (auch nach Strg+C, SIGTERM, SIGHUP); 2 Muster abgelehnt,\n"
           "            fehlendes Recht auf die Ports, Arduino oder GPIO-Chip nicht erreichbar,\n"
           "            Gameport- oder Messfehler, Protokolldatei nicht schreibbar (auch mitten im\n"
           "            Lauf: eine volle Platte) oder falscher Aufruf\n"
           "  --check:  0 alle Zeilen stimmen überein; 1 Zeilen weichen ab; 2 Protokoll abgelehnt,\n"
           "            fehlendes Recht auf die Ports, Arduino oder GPIO-Chip nicht erreichbar,\n"
           "            falscher Aufruf, abgebrochene Prüfung\n"
           "            oder Bericht nicht schreibbar\n";
}
