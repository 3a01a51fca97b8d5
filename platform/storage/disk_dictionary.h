#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/storage/dictionary.h"

namespace platform {

class PinnedSpaces;

// Reads of the records of one space (the rows of one dictionary) from the defaults file, for
// the sources below. Implemented by the store; main thread only.
class SpaceReads {
public:
    virtual ~SpaceReads() = default;
    virtual std::optional<QString> readRecord(qint64 space, const QString& name) const = 0;
    virtual QStringList readNames(qint64 space) const = 0;
    virtual Dictionary::Map readRecords(qint64 space) const = 0;
    // Names largest integer first, then the others in text order (see
    // `Dictionary::keysByIntegerDescending`); `limit` < 0 for all from `offset` on.
    virtual QStringList readNamesInOrder(qint64 space, qsizetype offset, qsizetype limit) const = 0;
};

// A dictionary as the file held it when the source was made. Later writes into the same space
// record here the values they replace (`shadow`), so the source keeps its content without
// holding a copy. A space the store moves away from (the dictionary replaced whole) stays in
// the file, pinned, as long as a source reads from it, so replacing a dictionary costs nothing
// for the copies still held. Only when the store itself goes does a live source take a full
// copy (`freeze`).
class DiskSource final : public Dictionary::Source {
public:
    DiskSource(const SpaceReads* reads, qint64 space, qsizetype size,
               std::shared_ptr<PinnedSpaces> pinned);
    ~DiskSource() override;
    DiskSource(const DiskSource&) = delete;
    DiskSource& operator=(const DiskSource&) = delete;

    qint64 space() const { return mSpace; }
    // True while every answer comes straight from the file: nothing recorded, not frozen.
    bool readsTheFileAsItIs() const { return mReads && mShadow.isEmpty(); }

    qsizetype size() const override { return mSize; }
    std::optional<QString> value(const QString& name) const override;
    QStringList unorderedKeys() const override;
    Dictionary::Map toMap() const override;
    std::optional<QStringList> keysByIntegerDescending(qsizetype offset,
                                                       qsizetype limit) const override;
    // Outside their shadows two sources of one space read the same rows, so they can differ
    // only where either has recorded a change.
    std::optional<QSet<QString>> keysDifferingFrom(const Source& other) const override;

    // The file's entry `name` is about to change from `old`.
    void recordOld(const QString& name, const std::optional<QString>& old);
    // Takes a full copy and stops reading the file.
    void freeze();

private:
    void release();

    const SpaceReads* mReads;
    const qint64 mSpace;
    const qsizetype mSize;
    std::shared_ptr<PinnedSpaces> mPinned;
    QHash<QString, std::optional<QString>> mShadow;
    std::optional<Dictionary::Map> mFrozen;
};

}  // namespace platform
