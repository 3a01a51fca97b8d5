#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QVariant>

#include "platform/storage/defaults.h"
#include "platform/storage/dictionary.h"
#include "platform/storage/sqlite.h"

// A category of the daily-sentence browser.
struct TitleInfo {
    QString titleid;  // the decimal text of the category id
    QString name;
    QString detailinfo;
    friend bool operator==(const TitleInfo&, const TitleInfo&) = default;
};

// One English sentence with its Chinese counterpart.
struct SentencePair {
    QString ens;
    QString cns;
    friend bool operator==(const SentencePair&, const SentencePair&) = default;
};

// A group of sentences within a category.
struct SubTitleGroup {
    QString name;
    QList<SentencePair> sentences;
    friend bool operator==(const SubTitleGroup&, const SubTitleGroup&) = default;
};

// The app's one store: settings, history and marks, the translation counter, the engine choice,
// the language pair and the cached Bing request record, all kept in the per-user defaults store;
// the hand-over of a chosen history record back to the main screen (in memory only); and the
// read-only daily-sentence database.
//
// The setters write through to the defaults store but never force a sync: the store syncs once,
// while it is made. Main thread only.
class CommonActionClass final {
public:
    // The process-wide store, made on first call over the user's defaults store, the app's
    // Documents folder and the bundled sentence database.
    static CommonActionClass& shareCommonActionClass();

    // A store over the given defaults store, Documents folder and sentence database file (a null
    // path means the database resource is missing). Runs the first-launch work when due.
    CommonActionClass(platform::Defaults& defaults, QString documentsDirectory,
                      QString sentenceDatabasePath);
    CommonActionClass(const CommonActionClass&) = delete;
    CommonActionClass& operator=(const CommonActionClass&) = delete;

    platform::Defaults& defaults() const { return mDefault; }
    // "<Documents>/Sharing Files - NOT RENAME or DELETE".
    QString sharingFolderPath() const;
    // Removes whatever lies at the sharing folder's path (a symbolic link itself, never what it
    // points to) and makes the folder again, empty. A failure leaves the app running without it
    // (the next export says why).
    void emptySharingFolder() const;

    // Record dictionaries: copies of what is stored, nothing when the key is absent.
    std::optional<platform::Dictionary> getHistoryDictionary() const;
    void setHistoryDictionary(const platform::Dictionary& history);
    std::optional<platform::Dictionary> getMarkDictionary() const;
    void setMarkDictionary(const platform::Dictionary& marks);

    // The stored counter (0 when absent), not the in-memory copy.
    qint64 getTotalCount() const;
    void setTotalCount(qint64 count);

    std::optional<platform::Dictionary> getBingRecord() const;
    // Nothing removes the record.
    void setBingRecord(const std::optional<platform::Dictionary>& record);

    // Language codes; a null text when none is stored.
    QString getFromLanguage() const;
    void setFromLanguage(const QString& code);
    QString getToLanguage() const;
    void setToLanguage(const QString& code);

    void setEngineOrder(qint64 selection);

    // Hand-over from the history and mark lists to the main screen.
    bool mIsBackFromHis() const { return m_isBackFromHis; }
    void setMIsBackFromHis(bool back) { m_isBackFromHis = back; }
    QString mInputStr() const { return m_inputStr; }
    void setMInputStr(const QString& text) { m_inputStr = text; }
    QString mOutputStr() const { return m_outputStr; }
    void setMOutputStr(const QString& text) { m_outputStr = text; }

    // In-memory copies of "EngineList" and "TotalCount".
    qint64 mEngineList() const { return m_engineList; }
    void setMEngineList(qint64 selection) { m_engineList = selection; }
    qint64 mTotalCount() const { return m_totalCount; }
    void setMTotalCount(qint64 count) { m_totalCount = count; }

    // The daily-sentence database.
    void initDatabase();
    QList<TitleInfo> getTypesFromDB() const;
    // `type` is a category id as a number or as a text; its leading integer is used.
    QList<SubTitleGroup> getSentencesWithType(const QVariant& type) const;

private:
    void writeFirstRunDefaults();
    qint64 nextFreeRecordKey() const;

    platform::Defaults& mDefault;
    QString mDocuments;
    QString mDatabasePath;
    platform::sqlite::Connection mDb;  // the sentence database, read-only
    bool m_isBackFromHis = false;
    QString m_inputStr;
    QString m_outputStr;
    qint64 m_engineList = 0;
    qint64 m_totalCount = 0;
};
