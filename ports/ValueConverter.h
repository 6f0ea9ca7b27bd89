#pragma once
// Stateless conversions shared by the dialog: address texts, bit texts,
// the pattern form.
#include <cstdint>
#include <string>
#include <vector>

class Host;

class ValueConverter {
public:
    // Decimal text to number; no character is refused ("5a" gives 99),
    // 32-bit arithmetic that wraps.
    int32_t ParseDecimal(const std::string& text) const;
    // 8 characters '0'/'1', bit 0 first.
    void ToBitText8(uint8_t value, std::string& text) const;
    // 4 characters, bit 0 first; a value above 15 shows the 4-bit message
    // (no owner) and fails with text left empty.
    bool ToBitText4(Host& host, uint8_t value, std::string& text) const;
    // Writes the empty pattern form to path (replacing a file there); when the
    // file cannot be written, says so (no owner) and returns false.
    bool WritePatternForm(Host& host, const std::string& path) const;
    // A pattern file's text into its three columns (defined in pattern/);
    // a failure has shown its message.
    bool ParsePatternTable(Host& host, const std::string& text, std::vector<uint32_t>& nextSteps,
                           std::vector<uint16_t>& values, std::vector<uint32_t>& times) const;
};
