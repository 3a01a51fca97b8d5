/*
 * Answers a dictionary's reads from one space of the defaults file through `SpaceReads`, or from a
 * full copy once `freeze` has run. Each read tries the frozen copy first, then the shadow of
 * values the file held before later writes, then the file itself, so the source keeps the content
 * it had when it was made. The source pins its space in `PinnedSpaces` from construction until
 * `release`, which runs from `freeze` or the destructor. Two sources of the same space and reader
 * tell their differences from their shadows alone.
 */
#include "platform/storage/disk_dictionary.h"

#include <QSet>

#include "platform/storage/background_purge.h"

namespace platform {

DiskSource::DiskSource(const SpaceReads* reads, qint64 space, qsizetype size,
                       std::shared_ptr<PinnedSpaces> pinned)
    : mReads(reads), mSpace(space), mSize(size), mPinned(std::move(pinned))
{
    // A null `pinned` means the space is not pinned; otherwise it stays in the file until
    // `release` unpins it.
    if (mPinned) mPinned->pin(mSpace);
}

DiskSource::~DiskSource()
{
    release();
}

void DiskSource::release()
{
    if (mPinned) mPinned->unpin(mSpace);
    // Dropping the pointer after the unpin makes a second call do nothing, so `freeze` followed by
    // the destructor unpins only once.
    mPinned.reset();
}

std::optional<QString> DiskSource::value(const QString& name) const
{
    if (mFrozen) {
        const auto it = mFrozen->constFind(name);
        return it == mFrozen->cend() ? std::nullopt : std::optional<QString>(*it);
    }
    // A shadowed nothing means the entry did not exist when the source was made, so the file's
    // newer row is not read.
    if (const auto it = mShadow.constFind(name); it != mShadow.cend()) return *it;
    return mReads ? mReads->readRecord(mSpace, name) : std::nullopt;
}

QStringList DiskSource::unorderedKeys() const
{
    if (mFrozen) return mFrozen->keys();
    QStringList names = mReads ? mReads->readNames(mSpace) : QStringList();
    // Without a shadow the file's names are already the answer, and no set is built.
    if (mShadow.isEmpty()) return names;
    QSet<QString> all(names.cbegin(), names.cend());
    for (auto it = mShadow.cbegin(); it != mShadow.cend(); ++it) {
        // A recorded value means the key existed at creation, even if it has since been removed; a
        // recorded nothing means it was added later, so it is dropped.
        if (it.value())
            all.insert(it.key());
        else
            all.remove(it.key());
    }
    return QStringList(all.cbegin(), all.cend());
}

Dictionary::Map DiskSource::toMap() const
{
    if (mFrozen) return *mFrozen;
    Dictionary::Map map = mReads ? mReads->readRecords(mSpace) : Dictionary::Map();
    for (auto it = mShadow.cbegin(); it != mShadow.cend(); ++it) {
        if (it.value())
            map.insert(it.key(), *it.value());
        else
            map.remove(it.key());
    }
    return map;
}

std::optional<QStringList> DiskSource::keysByIntegerDescending(qsizetype offset,
                                                               qsizetype limit) const
{
    // After a recorded change or a freeze the file's index no longer matches this source, so
    // nothing is returned and the caller sorts the keys itself.
    if (!readsTheFileAsItIs()) return std::nullopt;
    return mReads->readNamesInOrder(mSpace, offset, limit);
}

std::optional<QSet<QString>> DiskSource::keysDifferingFrom(const Source& other) const
{
    const auto* disk = dynamic_cast<const DiskSource*>(&other);
    // Only sources that read the same space through the same reader share their rows; a frozen
    // source has no reader and always declines.
    if (!disk || !mReads || disk->mReads != mReads || disk->mSpace != mSpace) return std::nullopt;
    QSet<QString> keys;
    // The union of both shadows: with {"a"} here and {"b"} in `other` the answer is {"a", "b"},
    // and every other key reads the same row in both.
    for (auto it = mShadow.cbegin(); it != mShadow.cend(); ++it) keys.insert(it.key());
    for (auto it = disk->mShadow.cbegin(); it != disk->mShadow.cend(); ++it) keys.insert(it.key());
    return keys;
}

void DiskSource::recordOld(const QString& name, const std::optional<QString>& old)
{
    // The first value recorded is the one the file held when the source was made, so later writes
    // to the same name leave it alone; a frozen source records nothing.
    if (mReads && !mShadow.contains(name)) mShadow.insert(name, old);
}

void DiskSource::freeze()
{
    if (mFrozen) return;
    // The copy is taken while the shadow and the reader are still set, since `toMap` needs both.
    mFrozen = toMap();
    mShadow.clear();
    mReads = nullptr;
    // Unpinning comes after the copy, so the space stays in the file until it has been read.
    release();
}

}  // namespace platform
