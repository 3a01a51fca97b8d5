// Any configuration file: it is read or ignored, every key answers a value, and numbers fall
// back to their defaults when the text is none.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "fuzz_check.h"
#include "fuzz_files.h"
#include "platform/core/configuration.h"
#include "rules/app_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::Configuration configuration =
        app_config::configurationAt(writeFuzzFile(QStringLiteral("parlance.conf"), bytes));
    for (const platform::Configuration::Key& key : configuration.keys()) {
        (void)configuration.value(QLatin1String(key.name));
        (void)configuration.intValue(QLatin1String(key.name), 7);
    }
    // The service addresses as the clients build them from the file.
    (void)configuration.value(platform::config::RequestTimeoutMs);
    (void)configuration.value(platform::config::MaxReplyBytes);
    return 0;
}
