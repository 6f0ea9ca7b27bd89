// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers shown and read by the core do not follow the process's locale: a
// desktop set to German (decimal comma) still reads and writes a point.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/DataExchange.h"
#include "settings/SettingsFormat.h"

namespace {
// Switches LC_NUMERIC to a decimal-comma locale for one test.
class CommaLocale {
public:
    CommaLocale() {
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) {
                active_ = true;
                break;
            }
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};
}  // namespace

TEST(NumberText, PointWhateverTheLocaleSays) {
    CommaLocale locale;
    if (!locale.Active()) GTEST_SKIP() << "no German locale installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));  // the locale is in force

    EXPECT_EQ(FormatDouble15(0.5), "0.5");
    EXPECT_EQ(FormatDouble15(99.0), "99");
    EXPECT_EQ(FormatDouble15(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FormatCalibration(7.5e-5), "7.5e-005");
    EXPECT_EQ(FormatCalibration(0.00123456789), "0.00123457");

    double v = 0;
    EXPECT_TRUE(ParseDouble(" 0.25 ", v));
    EXPECT_EQ(v, 0.25);
    EXPECT_FALSE(ParseDouble("0,25", v));  // the comma is no decimal point here either
}

TEST(NumberText, ReadsAsTheFrameworkDid) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"  -2e3\t", true, -2000}, {"+.5", true, 0.5},  {"7.", true, 7},    {"1E-3", true, 0.001},
        {"", false, 0},     {"  ", false, 0},          {"-", false, 0},     {"1.5x", false, 0}, {"1e", false, 0},
        {"+-1", false, 0},  {"1 2", false, 0},         {"1e999", false, 0}, {"0x10", false, 0}, {"--1", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ParseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
