/*
 * Implements the copy-on-write dictionary. Each value holds a shared base source that is never
 * modified, a sorted overlay of entries set or removed since, and a running entry count. Reads
 * look in the overlay first and fall back to the base, and writes touch only the overlay, so
 * copies share the base until compact folds the overlay into a fresh one. Comparisons and diffs
 * first try the overlays alone and merge whole maps only when that cannot answer.
 */
#include "dictionary.h"

#include <algorithm>

namespace platform {

namespace {

// The base used for plain maps. Its map never changes after construction, which is what lets
// copies share it.
class MapSource final : public Dictionary::Source {
public:
    explicit MapSource(Dictionary::Map map) : m_map(std::move(map)) {}
    qsizetype size() const override { return m_map.size(); }
    std::optional<QString> value(const QString& key) const override
    {
        if (const auto it = m_map.constFind(key); it != m_map.cend()) return *it;
        return std::nullopt;
    }
    QStringList unorderedKeys() const override { return m_map.keys(); }
    Dictionary::Map toMap() const override { return m_map; }

private:
    const Dictionary::Map m_map;
};

// One shared empty base, so all default-constructed dictionaries share a base and changesSince
// between them needs no whole-map comparison.
const std::shared_ptr<const Dictionary::Source>& emptyBase()
{
    static const std::shared_ptr<const Dictionary::Source> base =
        std::make_shared<const MapSource>(Dictionary::Map());
    return base;
}

// A key such as "42" or "-7": an optional minus sign and decimal digits that fit 64 bits.
std::optional<qint64> integerKey(const QString& key)
{
    if (key.isEmpty()) return std::nullopt;
    // An empty key or a lone "-" is not a number, and a leading "+" fails the digit check below.
    const qsizetype start = key.at(0) == u'-' ? 1 : 0;
    if (start == key.size()) return std::nullopt;
    for (qsizetype i = start; i < key.size(); ++i)
        if (key.at(i) < u'0' || key.at(i) > u'9') return std::nullopt;
    bool ok = false;
    const qint64 number = key.toLongLong(&ok);
    // Digits that overflow 64 bits, such as twenty nines, fail here and the key counts as text.
    if (!ok) return std::nullopt;
    return number;
}

}  // namespace

Dictionary::Dictionary() : m_base(emptyBase()) {}

Dictionary::Dictionary(Map entries)
    : m_base(std::make_shared<const MapSource>(std::move(entries))), m_size(m_base->size())
{
}

Dictionary::Dictionary(std::shared_ptr<const Source> source)
    : m_base(source ? std::move(source) : emptyBase()), m_size(m_base->size())
{
}

std::optional<QString> Dictionary::value(const QString& key) const
{
    if (const auto d = m_delta.constFind(key); d != m_delta.cend()) return *d;
    return m_base->value(key);
}

bool Dictionary::contains(const QString& key) const { return value(key).has_value(); }

void Dictionary::insert(const QString& key, const QString& value)
{
    // Overwriting a key that is already present, whether in the base or the overlay, leaves the
    // count unchanged.
    if (!contains(key)) ++m_size;
    m_delta.insert(key, value);
}

void Dictionary::remove(const QString& key)
{
    if (!contains(key)) return;
    --m_size;
    // A key in the base needs a tombstone in the overlay to hide it, while a key that lived only
    // in the overlay is simply dropped. With base {a} and overlay {b}, removing a stores a→nothing
    // and removing b erases b.
    if (m_base->value(key))
        m_delta.insert(key, std::nullopt);
    else
        m_delta.remove(key);
}

Dictionary::Map Dictionary::toMap() const
{
    // Starts from the base and replays the overlay, where tombstones erase entries and values
    // overwrite them.
    Map merged = m_base->toMap();
    for (auto it = m_delta.cbegin(); it != m_delta.cend(); ++it) {
        if (it.value())
            merged.insert(it.key(), *it.value());
        else
            merged.remove(it.key());
    }
    return merged;
}

QStringList Dictionary::unorderedKeys() const
{
    QStringList keys = m_base->unorderedKeys();
    // With no overlay, the base's keys are already the answer.
    if (m_delta.isEmpty()) return keys;
    QSet<QString> all(keys.cbegin(), keys.cend());
    for (auto it = m_delta.cbegin(); it != m_delta.cend(); ++it) {
        if (it.value())
            all.insert(it.key());
        else
            all.remove(it.key());
    }
    return QStringList(all.cbegin(), all.cend());
}

QStringList Dictionary::keys() const
{
    QStringList keys = unorderedKeys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QStringList Dictionary::keysByIntegerDescending() const
{
    struct Key {
        std::optional<qint64> number;
        QString text;
    };
    QStringList all = unorderedKeys();
    std::vector<Key> sorted;
    sorted.reserve(size_t(all.size()));
    for (QString& key : all) {
        const auto number = integerKey(key);
        sorted.push_back({number, std::move(key)});
    }
    // Numbered keys come first, larger before smaller, giving "100", "10", "9", "-7". Equal
    // numbers such as "007" and "7" fall back to text order. Keys that are not wholly integers,
    // like "x1", follow in text order.
    std::sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
        if (a.number && b.number)
            return *a.number != *b.number ? *a.number > *b.number : a.text < b.text;
        if (a.number || b.number) return a.number.has_value();
        return a.text < b.text;
    });
    QStringList ordered;
    ordered.reserve(qsizetype(sorted.size()));
    for (Key& key : sorted) ordered.append(std::move(key.text));
    return ordered;
}

void Dictionary::compact()
{
    if (m_delta.isEmpty()) return;
    // Copies taken earlier keep the old base, so changesSince between them and this dictionary no
    // longer finds a shared base.
    m_base = std::make_shared<const MapSource>(toMap());
    m_delta.clear();
}

std::optional<QList<Dictionary::Change>> Dictionary::changesSince(const Dictionary& older) const
{
    QSet<QString> candidates;
    // With different bases, the base source itself must report which keys differ. If it cannot,
    // there is no quick answer and the caller has to compare whole maps.
    if (m_base != older.m_base) {
        auto differing = m_base->keysDifferingFrom(*older.m_base);
        if (!differing) return std::nullopt;
        candidates = std::move(*differing);
    }
    for (auto it = m_delta.cbegin(); it != m_delta.cend(); ++it) candidates.insert(it.key());
    for (auto it = older.m_delta.cbegin(); it != older.m_delta.cend(); ++it)
        candidates.insert(it.key());
    QStringList ordered(candidates.cbegin(), candidates.cend());
    std::sort(ordered.begin(), ordered.end());
    QList<Change> changes;
    // Only keys that either overlay touched can differ, and each is compared by its effective
    // value, so a key set back to its old value yields no change. The sort makes the list
    // ascending by key.
    for (const QString& key : ordered) {
        const auto now = value(key);
        if (now != older.value(key)) changes.append({key, now});
    }
    return changes;
}

QList<Dictionary::Change> Dictionary::diff(const Dictionary& older, const Dictionary& newer)
{
    if (auto quick = newer.changesSince(older)) return *quick;
    const Map a = older.toMap();
    const Map b = newer.toMap();
    QList<Change> changes;
    auto ia = a.cbegin();
    auto ib = b.cbegin();
    // A merge walk over two key-sorted maps. Comparing older {a:1,b:2} with newer {b:3,c:4} gives
    // a removed, b→3 and c→4.
    while (ia != a.cend() || ib != b.cend()) {
        if (ib == b.cend() || (ia != a.cend() && ia.key() < ib.key())) {
            changes.append({ia.key(), std::nullopt});
            ++ia;
        } else if (ia == a.cend() || ib.key() < ia.key()) {
            changes.append({ib.key(), ib.value()});
            ++ib;
        } else {
            if (ia.value() != ib.value()) changes.append({ib.key(), ib.value()});
            ++ia;
            ++ib;
        }
    }
    return changes;
}

bool operator==(const Dictionary& a, const Dictionary& b)
{
    // Differing counts settle inequality at once. Otherwise the overlay comparison is tried before
    // falling back to whole maps.
    if (a.m_size != b.m_size) return false;
    if (auto changes = b.changesSince(a)) return changes->isEmpty();
    return a.toMap() == b.toMap();
}

}  // namespace platform
