// Any file in place of the daily-sentence database: the categories and every category's
// groups are read or come back empty; nothing stops the app.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QCoreApplication>

#include "fuzz_check.h"
#include "fuzz_files.h"
#include "platform/storage/defaults.h"
#include "store/common_action_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::Defaults defaults(fuzzFolder().filePath(QStringLiteral("defaults.sqlite")));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = writeFuzzFile(QStringLiteral("dialysentence.db"), bytes);
    CommonActionClass store(defaults, fuzzFolder().filePath(QStringLiteral("Documents")), path);
    const QList<TitleInfo> types = store.getTypesFromDB();
    int asked = 0;
    for (const TitleInfo& type : types) {
        if (++asked > 64) break;
        for (const SubTitleGroup& group : store.getSentencesWithType(type.titleid))
            FUZZ_CHECK(isWellFormed(group.name) || !group.name.isEmpty());
    }
    (void)store.getSentencesWithType(QStringLiteral("-1"));
    return 0;
}
