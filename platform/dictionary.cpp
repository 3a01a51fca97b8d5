#include "dictionary.h"

#include <algorithm>

namespace platform {

namespace {
const std::shared_ptr<const Dictionary::Map>& emptyBase()
{
    static const auto base = std::make_shared<const Dictionary::Map>();
    return base;
}
}  // namespace

Dictionary::Dictionary() : m_base(emptyBase()) {}

Dictionary::Dictionary(Map entries)
    : m_base(std::make_shared<const Map>(std::move(entries))), m_size(m_base->size())
{
}

std::optional<QString> Dictionary::value(const QString& key) const
{
    if (const auto d = m_delta.constFind(key); d != m_delta.cend()) return *d;
    if (const auto b = m_base->constFind(key); b != m_base->cend()) return *b;
    return std::nullopt;
}

bool Dictionary::contains(const QString& key) const { return value(key).has_value(); }

void Dictionary::insert(const QString& key, const QString& value)
{
    if (!contains(key)) ++m_size;
    m_delta.insert(key, value);
}

void Dictionary::remove(const QString& key)
{
    if (!contains(key)) return;
    --m_size;
    if (m_base->contains(key))
        m_delta.insert(key, std::nullopt);
    else
        m_delta.remove(key);
}

Dictionary::Map Dictionary::toMap() const
{
    if (m_delta.isEmpty()) return *m_base;
    Map merged = *m_base;
    for (auto it = m_delta.cbegin(); it != m_delta.cend(); ++it) {
        if (it.value())
            merged.insert(it.key(), *it.value());
        else
            merged.remove(it.key());
    }
    return merged;
}

QStringList Dictionary::keys() const
{
    if (m_delta.isEmpty()) return m_base->keys();
    return toMap().keys();
}

QStringList Dictionary::keysByIntegerDescending() const
{
    struct Keyed {
        QString key;
        std::optional<qulonglong> value;
    };
    QList<Keyed> keyed;
    for (const QString& key : keys()) {
        qsizetype digits = 0;
        while (digits < key.size() && key.at(digits).isDigit() && key.at(digits).unicode() < 128)
            ++digits;
        bool ok = false;
        const qulonglong value = key.left(digits).toULongLong(&ok);
        keyed.append({key, ok ? std::optional<qulonglong>(value) : std::nullopt});
    }
    // Stable: keys() is in text order, which breaks ties.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.value.has_value() != b.value.has_value()) return a.value.has_value();
        return a.value && *a.value > *b.value;
    });
    QStringList ordered;
    ordered.reserve(keyed.size());
    for (const Keyed& k : keyed) ordered.append(k.key);
    return ordered;
}

void Dictionary::compact()
{
    if (m_delta.isEmpty()) return;
    m_base = std::make_shared<const Map>(toMap());
    m_delta.clear();
}

std::optional<QList<Dictionary::Change>> Dictionary::changesSince(const Dictionary& older) const
{
    if (m_base != older.m_base) return std::nullopt;
    QList<Change> changes;
    auto consider = [&](const QString& key) {
        const auto now = value(key);
        if (now != older.value(key)) changes.append({key, now});
    };
    for (auto it = m_delta.cbegin(); it != m_delta.cend(); ++it) consider(it.key());
    for (auto it = older.m_delta.cbegin(); it != older.m_delta.cend(); ++it)
        if (!m_delta.contains(it.key())) consider(it.key());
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
    if (a.m_size != b.m_size) return false;
    if (auto changes = b.changesSince(a)) return changes->isEmpty();
    return a.toMap() == b.toMap();
}

}  // namespace platform
