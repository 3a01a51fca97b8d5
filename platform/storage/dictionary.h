#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace platform {

// A key such as "42" or "-7": an optional minus sign and decimal digits that fit 64 bits. The
// order of `Dictionary::keysByIntegerDescending` puts these first, largest number first.
std::optional<qint64> integerKey(const QString& key);

// A string-to-string dictionary with value semantics whose copies are cheap and which remembers
// how it differs from the copy it was taken from.
//
// The app reads a whole record dictionary, changes one entry and hands the whole dictionary back
// (read-modify-write). With a history of 100,000 records a plain map would be copied and compared
// entry by entry on every save. Here a copy shares an immutable base and carries a small overlay
// of changes, so a copy costs O(overlay) and `changesSince` can tell the defaults store which
// few entries to write.
//
// The base is either a map in memory or a `Source` that answers from elsewhere (the defaults
// store keeps its dictionaries on disk): counting, reading one entry and listing the keys then
// never load the whole dictionary; only `toMap` does.
class Dictionary {
public:
    using Map = QMap<QString, QString>;
    // One changed entry: its key and its new value, or nothing when it was removed.
    using Change = std::pair<QString, std::optional<QString>>;

    // An immutable view of a whole dictionary. Whatever happens elsewhere, a source keeps
    // answering with the content it had when it was made.
    class Source {
    public:
        virtual ~Source() = default;
        virtual qsizetype size() const = 0;
        virtual std::optional<QString> value(const QString& key) const = 0;
        // All keys, in any order.
        virtual QStringList unorderedKeys() const = 0;
        virtual Map toMap() const = 0;
        // A window of the keys in the order of `keysByIntegerDescending`, when the source can
        // give it without reading and sorting every key; nothing otherwise.
        virtual std::optional<QStringList> keysByIntegerDescending(qsizetype /*offset*/,
                                                                   qsizetype /*limit*/) const
        {
            return std::nullopt;
        }
        // The keys whose values may differ between this source and `other`, when the two can
        // tell without reading everything; nothing otherwise.
        virtual std::optional<QSet<QString>> keysDifferingFrom(const Source& /*other*/) const
        {
            return std::nullopt;
        }
    };

    Dictionary();
    explicit Dictionary(Map entries);
    explicit Dictionary(std::shared_ptr<const Source> source);

    qsizetype size() const { return mSize; }
    bool isEmpty() const { return mSize == 0; }
    bool contains(const QString& key) const;
    std::optional<QString> value(const QString& key) const;

    void insert(const QString& key, const QString& value);
    void remove(const QString& key);

    // All keys in ascending text order.
    QStringList keys() const;
    // All keys, largest integer first ("100", "10", "9"); keys that are not integers follow in
    // ascending text order. Reads the keys only.
    QStringList keysByIntegerDescending() const;
    // At most `limit` keys of that order from position `offset` on (`limit` < 0: all from
    // `offset` on). A dictionary read from the defaults store and not changed since gets them
    // from the file's index, a window at a time, whatever its size; any other reads and sorts
    // every key.
    QStringList keysByIntegerDescending(qsizetype offset, qsizetype limit) const;
    Map toMap() const;

    // The entries that differ from `older`, computed from the overlays alone when both share
    // one base (or bases that can tell their differences); nothing when they cannot (the caller
    // then has to compare whole maps).
    std::optional<QList<Change>> changesSince(const Dictionary& older) const;
    // Entry-by-entry comparison of two whole dictionaries, whatever their bases.
    static QList<Change> diff(const Dictionary& older, const Dictionary& newer);

    // Folds the overlay into a new base. Cheap copies stay cheap only while overlays are small,
    // so long-lived holders compact now and then.
    void compact();
    qsizetype overlaySize() const { return mDelta.size(); }
    // The shared base, for a store that needs to recognise its own.
    const std::shared_ptr<const Source>& source() const { return mBase; }

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    QStringList unorderedKeys() const;

    std::shared_ptr<const Source> mBase;
    QMap<QString, std::optional<QString>> mDelta;  // nothing = removed from the base
    qsizetype mSize = 0;
};

}  // namespace platform
