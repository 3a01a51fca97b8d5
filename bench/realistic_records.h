// History and mark records as a user builds them: bilingual sentence pairs from the bundled
// daily-sentence source, English to Chinese and back, 20 to 200 characters of input, in the
// record format the main screen stores.
#pragma once

#include <random>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "platform/core/values.h"
#include "platform/storage/dictionary.h"

namespace bench {

struct SentencePairs {
    QStringList english;
    QStringList chinese;
};

// Every (group, 'English', '中文') row of the SQL source's sentence table. The categories' rows
// have the same shape, (id, 'name', 'description'), both English: they are no sentence pair.
inline SentencePairs loadSentencePairs(const QString& sqlPath)
{
    SentencePairs pairs;
    QFile file(sqlPath);
    if (!file.open(QIODevice::ReadOnly)) return pairs;
    const QString sql = QString::fromUtf8(file.readAll());
    static const QRegularExpression row(
        QStringLiteral(R"(\(\s*\d+\s*,\s*'((?:[^']|'')*)'\s*,\s*'((?:[^']|'')*)'\s*\))"));
    for (const QString& statement : sql.split(QStringLiteral("INSERT INTO "))) {
        if (!statement.startsWith(QStringLiteral("Sentence "))) continue;
        for (auto it = row.globalMatch(statement); it.hasNext();) {
            const auto match = it.next();
            pairs.english.append(
                match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")));
            pairs.chinese.append(
                match.captured(2).replace(QStringLiteral("''"), QStringLiteral("'")));
        }
    }
    return pairs;
}

// Makes records one after another, the same sequence for the same seed.
class RecordMaker {
public:
    RecordMaker(SentencePairs pairs, unsigned seed = 20261212)
        : mPairs(std::move(pairs)), mRandom(seed)
    {
    }

    bool isUsable() const { return !mPairs.english.isEmpty(); }

    // A text of `shortest` to `longest` characters made of whole sentences (English two times in
    // three, else Chinese), and its counterpart in the other language.
    struct Text {
        bool fromEnglish = true;
        QString input;
        QString result;
    };
    Text text(int shortest, int longest)
    {
        Text text;
        text.fromEnglish = mRandom() % 3 != 0;
        const int wanted = shortest + int(mRandom() % unsigned(longest - shortest + 1));
        const auto count = qsizetype(mPairs.english.size());
        while (text.input.size() < wanted) {
            const qsizetype i = qsizetype(mRandom() % quint64(count));
            const QString& from = text.fromEnglish ? mPairs.english[i] : mPairs.chinese[i];
            if (!text.input.isEmpty() && text.input.size() + from.size() > longest) break;
            const QString& to = text.fromEnglish ? mPairs.chinese[i] : mPairs.english[i];
            const QString gap = text.fromEnglish ? QStringLiteral(" ") : QString();
            text.input += (text.input.isEmpty() ? QString() : gap) + from;
            const QString join = text.fromEnglish ? QString() : QStringLiteral(" ");
            text.result += (text.result.isEmpty() ? QString() : join) + to;
        }
        return text;
    }

    QString next()
    {
        const auto [fromEnglish, input, result] = text(20, 200);  // input of 20 to 200 characters
        const double time = 1700000000.0 + double(mSerial++) * 37.25;
        QStringList fields{QStringLiteral("5"),
                           platform::formatFixed6(time),
                           fromEnglish ? QStringLiteral("en") : QStringLiteral("zh-CHS"),
                           fromEnglish ? QStringLiteral("zh-CHS") : QStringLiteral("en"),
                           input,
                           QStringLiteral("[Google]"),
                           result};
        // Most records also carry a second engine's answer, as a fall-over or a second tap does.
        if (mRandom() % 3 == 0) fields << QStringLiteral("Baidu") << result;
        return fields.join(QStringLiteral("+=+"));
    }

    // `count` records under the keys "1" to "count", as the counter numbers them.
    platform::Dictionary dictionary(qint64 count)
    {
        platform::Dictionary::Map map;
        for (qint64 i = 1; i <= count; ++i) map.insert(QString::number(i), next());
        return platform::Dictionary(std::move(map));
    }

private:
    SentencePairs mPairs;
    std::mt19937_64 mRandom;
    qint64 mSerial = 0;
};

}  // namespace bench
