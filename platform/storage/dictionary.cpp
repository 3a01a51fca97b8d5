/*
 * Keeps a dictionary as a shared, never-changed base Source under a small delta of edits: reads
 * look in the delta first, then the base, and a removed base key is marked in the delta by a
 * nullopt entry. mSize is kept up to date by insert and remove, so the base is never counted
 * again. compact folds the delta into a new base. Comparisons look only at the keys either delta
 * touched, plus the keys the base can name as differing; when it cannot, they fall back to the
 * whole maps.
 */
#include "platform/storage/dictionary.h"

#include <algorithm>

namespace platform {

namespace {

class MapSource final : public Dictionary::Source {
public:
    explicit MapSource(Dictionary::Map map) : mMap(std::move(map)) {}
    qsizetype size() const override { return mMap.size(); }
    std::optional<QString> value(const QString& key) const override
    {
        if (const auto it = mMap.constFind(key); it != mMap.cend()) return *it;
        return std::nullopt;
    }
    QStringList unorderedKeys() const override { return mMap.keys(); }
    Dictionary::Map toMap() const override { return mMap; }

private:
    const Dictionary::Map mMap;
};

// One shared empty base, so default and null-sourced dictionaries share a base pointer and
// changesSince can skip comparing their bases.
const std::shared_ptr<const Dictionary::Source>& emptyBase()
{
    static const std::shared_ptr<const Dictionary::Source> base =
        std::make_shared<const MapSource>(Dictionary::Map());
    return base;
}

}  // namespace

// Only an optional leading minus followed by digits counts: "", "-", "+5" and " 5" give nullopt,
// "007" gives 7, and a number past the qint64 range fails toLongLong and gives nullopt.
std::optional<qint64> integerKey(const QString& key)
{
    if (key.isEmpty()) return std::nullopt;
    const qsizetype start = key.at(0) == u'-' ? 1 : 0;
    if (start == key.size()) return std::nullopt;
    for (qsizetype i = start; i < key.size(); ++i)
        if (key.at(i) < u'0' || key.at(i) > u'9') return std::nullopt;
    bool ok = false;
    const qint64 number = key.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return number;
}

Dictionary::Dictionary() : mBase(emptyBase()) {}

Dictionary::Dictionary(Map entries)
    : mBase(std::make_shared<const MapSource>(std::move(entries))), mSize(mBase->size())
{
}

Dictionary::Dictionary(std::shared_ptr<const Source> source)
    : mBase(source ? std::move(source) : emptyBase()), mSize(mBase->size())
{
}

std::optional<QString> Dictionary::value(const QString& key) const
{
    if (const auto d = mDelta.constFind(key); d != mDelta.cend()) return *d;
    return mBase->value(key);
}

bool Dictionary::contains(const QString& key) const { return value(key).has_value(); }

// The size grows only for a key in neither layer; replacing a value, or restoring a key removed
// from the base, leaves the counts consistent.
void Dictionary::insert(const QString& key, const QString& value)
{
    if (!contains(key)) ++mSize;
    mDelta.insert(key, value);
}

// A key that exists only in the delta is just dropped from it; a key in the base needs the nullopt
// mark, or the base would show through again.
void Dictionary::remove(const QString& key)
{
    if (!contains(key)) return;
    --mSize;
    if (mBase->value(key))
        mDelta.insert(key, std::nullopt);
    else
        mDelta.remove(key);
}

// Delta entries override the base, and nullopt entries delete base keys.
Dictionary::Map Dictionary::toMap() const
{
    Map merged = mBase->toMap();
    for (auto it = mDelta.cbegin(); it != mDelta.cend(); ++it) {
        if (it.value())
            merged.insert(it.key(), *it.value());
        else
            merged.remove(it.key());
    }
    return merged;
}

QStringList Dictionary::unorderedKeys() const
{
    QStringList keys = mBase->unorderedKeys();
    if (mDelta.isEmpty()) return keys;
    QSet<QString> all(keys.cbegin(), keys.cend());
    for (auto it = mDelta.cbegin(); it != mDelta.cend(); ++it) {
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

// The base's own window is used only while the delta is empty and the Source can give one;
// otherwise all keys are sorted and cut, a negative limit meaning all.
QStringList Dictionary::keysByIntegerDescending(qsizetype offset, qsizetype limit) const
{
    offset = std::max<qsizetype>(offset, 0);
    if (mDelta.isEmpty())
        if (auto window = mBase->keysByIntegerDescending(offset, limit)) return *window;
    return keysByIntegerDescending().mid(offset, limit < 0 ? -1 : limit);
}

QStringList Dictionary::keysByIntegerDescending() const
{
    if (mDelta.isEmpty())
        if (auto all = mBase->keysByIntegerDescending(0, -1)) return *all;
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
    // Integer keys come first, largest number first, ties such as "007" and "7" by text; other
    // keys follow in text order. {"b","10","-3","2","a"} gives "10","2","-3","a","b".
    std::sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
        if (a.number && b.number)
            return *a.number != *b.number ? *a.number > *b.number : a.text < b.text;
        // Exactly one is an integer: it goes first.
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
    if (mDelta.isEmpty()) return;
    mBase = std::make_shared<const MapSource>(toMap());
    mDelta.clear();
}

// If the bases differ and the base cannot name its differing keys, nullopt tells the caller to
// compare whole maps. Candidates are sorted so changes come in key order; a removal carries
// nullopt.
std::optional<QList<Dictionary::Change>> Dictionary::changesSince(const Dictionary& older) const
{
    QSet<QString> candidates;
    if (mBase != older.mBase) {
        auto differing = mBase->keysDifferingFrom(*older.mBase);
        if (!differing) return std::nullopt;
        candidates = std::move(*differing);
    }
    for (auto it = mDelta.cbegin(); it != mDelta.cend(); ++it) candidates.insert(it.key());
    for (auto it = older.mDelta.cbegin(); it != older.mDelta.cend(); ++it)
        candidates.insert(it.key());
    QStringList ordered(candidates.cbegin(), candidates.cend());
    std::sort(ordered.begin(), ordered.end());
    QList<Change> changes;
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
    while (ia != a.cend() || ib != b.cend()) {
        // Walks both maps together by key: a key only in the older one is a removal, a key only in
        // the newer one an addition.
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
    // Different sizes settle it at once; otherwise the candidate comparison is tried before
    // building both maps.
    if (a.mSize != b.mSize) return false;
    if (auto changes = b.changesSince(a)) return changes->isEmpty();
    return a.toMap() == b.toMap();
}

}  // namespace platform
