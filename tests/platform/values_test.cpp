/*
 * Pins the behaviour of the value helpers and of Configuration. integerValue parses a leading
 * number and clamps it, formatFixed6 ignores the locale, and compareVersions compares part by
 * part. The configuration file must be readable and writable by its owner only, and an environment
 * variable must override the file.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/values.h"
#include "rules/app_config.h"
#include "support/temporary_home.h"

namespace {

TEST(Values, IntegerValueReadsTheLeadingNumber)
{
    // A sign counts only directly before digits, and parsing stops at the first non-digit.
    // Overflow clamps to the qint64 limits, and text with no digits gives 0.
    const std::pair<QString, qint64> cases[] = {
        {"21", 21},          {"  -7x", -7},         {"+3", 3},
        {"1449000000.5", 1449000000},                {"abc", 0},
        {"", 0},             {"- 5", 0},           {"99999999999999999999", LLONG_MAX},
        {"-99999999999999999999", LLONG_MIN},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(platform::integerValue(text), expected) << text.toStdString();
    EXPECT_EQ(platform::integerValue(QVariant(42)), 42);
    EXPECT_EQ(platform::integerValue(QVariant()), 0);
}

TEST(Values, FixedSixDigitsWhateverTheLocale)
{
    // German uses a decimal comma, so the expected dot shows the locale is ignored. The default is
    // reset afterwards because it is process-wide.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(platform::formatFixed6(1449000000.25), "1449000000.250000");
    EXPECT_EQ(platform::formatFixed6(0), "0.000000");
    QLocale::setDefault(QLocale::c());
}

TEST(Values, VersionsCompareNumerically)
{
    EXPECT_LT(platform::compareVersions("6.1.3", "7.0"), 0);
    // Missing parts count as zero. "10.0" is greater than "7.0" numerically even though the string
    // "1" sorts before "7".
    EXPECT_EQ(platform::compareVersions("7", "7.0.0"), 0);
    EXPECT_GT(platform::compareVersions("10.0", "7.0"), 0);
}

TEST(ConfigurationTest, FileIsOwnerOnlyAndTheEnvironmentWins)
{
    testsupport::TemporaryHome home;
    const QString path = home.file("config/parlance/parlance.conf");
    platform::Configuration config = app_config::configurationAt(path);
    // Masks out the owner read and write bits; any bit left over, such as group, other or execute,
    // fails the check.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    EXPECT_EQ(config.value("BingUrlPort"), "8599");
    EXPECT_EQ(config.intValue("PromotionPort", 0), 8896);
    EXPECT_EQ(platform::Configuration::environmentName("BaiduAppId"), "PARLANCE_BAIDU_APP_ID");
    qputenv("PARLANCE_BING_URL_PORT", "9000");
    // The environment wins over the file's 8599. The variable is unset afterwards because it is
    // process-wide.
    EXPECT_EQ(config.intValue("BingUrlPort", 0), 9000);
    qunsetenv("PARLANCE_BING_URL_PORT");
    EXPECT_EQ(config.intValue("GoogleHost", -1), -1);  // not a number: the fallback
}

}  // namespace
