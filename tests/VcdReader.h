// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small VCD reader for the tests: enough of the format to check our own
// files and what other programs make of them, strict where we write.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct VcdVariable {
    std::string scope;  // module path, "/" between levels
    std::string name;   // the reference, without a range
    int width = 0;
};

struct VcdStamp {
    int64_t time = 0;
    std::vector<std::pair<std::string, std::string>> changes;  // code, value ("0", "1" or binary digits)
};

struct ParsedVcd {
    std::string error;  // empty when the file read well
    std::string timescale;
    std::vector<std::string> comments;
    std::map<std::string, VcdVariable> variables;  // by code
    std::vector<std::string> declarationOrder;     // codes
    bool hasDumpvars = false;
    std::vector<VcdStamp> stamps;

    std::string CodeOf(const std::string& scope, const std::string& name) const {
        for (const auto& [code, v] : variables)
            if (v.scope == scope && v.name == name) return code;
        return {};
    }
};

inline ParsedVcd ReadVcd(const std::string& text) {
    ParsedVcd vcd;
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    std::vector<std::string> scopes;
    auto scopePath = [&] {
        std::string path;
        for (const auto& s : scopes) path += (path.empty() ? "" : "/") + s;
        return path;
    };
    auto sectionUntilEnd = [&](size_t& i) {
        std::string body;
        for (++i; i < tokens.size() && tokens[i] != "$end"; ++i) body += (body.empty() ? "" : " ") + tokens[i];
        return body;
    };
    bool definitions = true;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "$date" || t == "$version") {
            sectionUntilEnd(i);
        } else if (t == "$comment") {
            vcd.comments.push_back(sectionUntilEnd(i));
        } else if (t == "$timescale") {
            vcd.timescale = sectionUntilEnd(i);
        } else if (t == "$scope") {
            std::istringstream body(sectionUntilEnd(i));
            std::string kind, name;
            body >> kind >> name;
            scopes.push_back(name);
        } else if (t == "$upscope") {
            sectionUntilEnd(i);
            if (scopes.empty()) return vcd.error = "$upscope without $scope", vcd;
            scopes.pop_back();
        } else if (t == "$var") {
            std::istringstream body(sectionUntilEnd(i));
            std::string type, width, code, name;
            body >> type >> width >> code >> name;
            if (vcd.variables.count(code)) return vcd.error = "code declared twice: " + code, vcd;
            vcd.variables[code] = VcdVariable{scopePath(), name, std::stoi(width)};
            vcd.declarationOrder.push_back(code);
        } else if (t == "$enddefinitions") {
            sectionUntilEnd(i);
            definitions = false;
        } else if (definitions) {
            return vcd.error = "unexpected token in the definitions: " + t, vcd;
        } else if (t == "$dumpvars") {
            vcd.hasDumpvars = true;
        } else if (t == "$end") {
        } else if (t[0] == '#') {
            vcd.stamps.push_back(VcdStamp{std::stoll(t.substr(1)), {}});
        } else if (vcd.stamps.empty()) {
            return vcd.error = "value before the first time stamp", vcd;
        } else if (t[0] == 'b' || t[0] == 'B') {
            if (i + 1 >= tokens.size()) return vcd.error = "vector without code", vcd;
            vcd.stamps.back().changes.emplace_back(tokens[i + 1], t.substr(1));
            ++i;
        } else {
            vcd.stamps.back().changes.emplace_back(t.substr(1), t.substr(0, 1));
        }
    }
    return vcd;
}

// The value of every variable after each time stamp, keyed "scope/name",
// vectors padded to their width.
inline std::vector<std::pair<int64_t, std::map<std::string, std::string>>> VcdStates(const ParsedVcd& vcd) {
    std::vector<std::pair<int64_t, std::map<std::string, std::string>>> states;
    std::map<std::string, std::string> now;
    for (const VcdStamp& stamp : vcd.stamps) {
        for (const auto& [code, value] : stamp.changes) {
            const auto it = vcd.variables.find(code);
            if (it == vcd.variables.end()) continue;
            std::string v = value;
            if (int(v.size()) < it->second.width) v.insert(0, size_t(it->second.width) - v.size(), '0');
            now[it->second.scope + "/" + it->second.name] = v;
        }
        states.emplace_back(stamp.time, now);
    }
    return states;
}
