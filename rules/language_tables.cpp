/*
 * Holds the fixed language data of the translator: the picker's codes, which targets each source
 * may be paired with, the codes each engine serves with their wire spellings, and the input
 * buttons a source offers. Each list and map is built once in a function-local static and handed
 * out by reference, so callers share one copy. Derived lists (the target table, Google's codes)
 * are computed from the base lists, so they follow any change there.
 */
#include "language_tables.h"

namespace {

// Takes the list by value, so the caller's list is untouched; removeAll drops every copy of
// `code`, and the remaining order is kept.
QStringList without(QStringList codes, const QString& code)
{
    codes.removeAll(code);
    return codes;
}

}  // namespace

const QStringList& LanguageCodeList()
{
    static const QStringList codes{"zh-CHS", "zh-CHT", "yue", "en", "fr", "de", "ko", "ja", "ru",
                                   "es",     "th",     "ar",  "pt", "it", "bg", "ca", "cs", "da",
                                   "nl",     "et",     "fi",  "el", "he", "hi", "hu", "id", "tlh",
                                   "lv",     "lt",     "ms",  "mt", "no", "fa", "ro", "sk", "sl",
                                   "sv",     "tr",     "uk",  "vi", "cy"};
    return codes;
}

const QMap<QString, QStringList>& allowedTargetTable()
{
    // Built once on first call; each source gets a full copy of its target list.
    static const QMap<QString, QStringList> table = [] {
        const QStringList all = LanguageCodeList();
        const QStringList withoutCantonese = without(all, QStringLiteral("yue"));
        QMap<QString, QStringList> result;
        for (const QString& code : all) {
            // "zh-CHS" keeps "yue" and itself among its 41 targets.
            if (code == QLatin1String("zh-CHS"))
                result.insert(code, all);
            else if (code == QLatin1String("yue"))
                result.insert(code, {QStringLiteral("zh-CHS")});
            else
                result.insert(code, withoutCantonese);
        }
        return result;
    }();
    return table;
}

const QStringList& allowedTargets(const QString& source)
{
    const auto& table = allowedTargetTable();
    const auto found = table.constFind(source);
    if (found != table.cend()) return *found;
    // An unknown source falls back to the entry of "en", which is the 40-code list without "yue";
    // the table always holds "en", so the lookup cannot miss.
    return *table.constFind(QStringLiteral("en"));
}

const QStringList& baiduCodes()
{
    static const QStringList codes{"zh-CHS", "en", "fr", "de", "ko", "ja", "ru",
                                   "es",     "th", "ar", "pt", "it", "yue"};
    return codes;
}

const QStringList& bingCodes()
{
    static const QStringList codes{
        "zh-CHS", "en", "fr", "de", "ko", "ja", "ru", "es", "th", "ar", "pt", "it",  "bg", "ca",
        "zh-CHT", "cs", "da", "nl", "et", "fi", "el", "he", "hi", "hu", "id", "tlh", "lv", "lt",
        "ms",     "mt", "no", "fa", "ro", "sk", "sl", "sv", "tr", "uk", "vi", "cy"};
    return codes;
}

const QStringList& googleCodes()
{
    // Same order as bingCodes with only "tlh" removed, so the two lists stay in step.
    static const QStringList codes = without(bingCodes(), QStringLiteral("tlh"));
    return codes;
}

QString googleWireCode(const QString& code)
{
    static const QMap<QString, QString> wire{
        {"zh-CHS", "zh-CN"}, {"zh-CHT", "zh-TW"}, {"he", "iw"}};
    // value(code, code) returns the key itself when no spelling differs: "he" goes out as "iw",
    // "fr" as "fr".
    return wire.value(code, code);
}

QString baiduWireCode(const QString& code)
{
    static const QMap<QString, QString> wire{{"zh-CHS", "zh"}, {"fr", "fra"}, {"ko", "kor"},
                                             {"ja", "jp"},     {"es", "spa"}, {"ar", "ara"}};
    return wire.value(code, code);
}

InputButtons inputButtonsFor(const QString& sourceCode)
{
    static const QStringList voiceOnly{"zh-CHS", "yue", "fr", "de",     "ko", "ja", "ru",
                                       "es",     "pt",  "it", "zh-CHT", "da", "nl", "sv"};
    // "en" is the only source with photo input, and it also has voice, so it is tested before the
    // voice list.
    if (sourceCode == QLatin1String("en")) return {true, true};
    if (voiceOnly.contains(sourceCode)) return {true, false};
    return {false, false};
}
