#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

// A string-to-string dictionary with value semantics whose copies are cheap and which remembers
// how it differs from the copy it was taken from.
//
// The app reads a whole record dictionary, changes one entry and hands the whole dictionary back
// (read-modify-write). With a history of 100,000 records a plain map would be copied and compared
// entry by entry on every save. Here a copy shares an immutable base and carries a small overlay
// of changes, so a copy costs O(overlay) and `changesSince` can tell the defaults store which
// few entries to write.
class Dictionary {
public:
    using Map = QMap<QString, QString>;
    // One changed entry: its key and its new value, or nothing when it was removed.
    using Change = std::pair<QString, std::optional<QString>>;

    Dictionary();
    explicit Dictionary(Map entries);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(const QString& key) const;
    std::optional<QString> value(const QString& key) const;

    void insert(const QString& key, const QString& value);
    void remove(const QString& key);

    // All keys in ascending text order.
    QStringList keys() const;
    // All keys, largest leading decimal integer first ("100", "10", "9"); keys without one
    // follow in ascending text order, as do keys of equal value.
    QStringList keysByIntegerDescending() const;
    Map toMap() const;

    // The entries that differ from `older`, computed from the overlays alone when both share
    // one base; nothing when they do not (the caller then has to compare whole maps).
    std::optional<QList<Change>> changesSince(const Dictionary& older) const;
    // Entry-by-entry comparison of two whole dictionaries, whatever their bases.
    static QList<Change> diff(const Dictionary& older, const Dictionary& newer);

    // Folds the overlay into a new base. Cheap copies stay cheap only while overlays are small,
    // so long-lived holders compact now and then.
    void compact();
    qsizetype overlaySize() const { return m_delta.size(); }

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    std::shared_ptr<const Map> m_base;
    QMap<QString, std::optional<QString>> m_delta;  // nothing = removed from the base
    qsizetype m_size = 0;
};

}  // namespace platform
