#pragma once

#include <QString>

// The keys of the per-user defaults store and their first-run defaults, in one place.
namespace keys {

inline const QString FirstUse = QStringLiteral("FirstUse");
inline const QString FromLang = QStringLiteral("FromLang");
inline const QString ToLang = QStringLiteral("ToLang");
inline const QString EngineList = QStringLiteral("EngineList");
inline const QString TotalCount = QStringLiteral("TotalCount");
inline const QString Background = QStringLiteral("Background");
inline const QString OCRDelayTime = QStringLiteral("kOCRDelayTime");
inline const QString HistoryID = QStringLiteral("HistoryID");
inline const QString MarkID = QStringLiteral("MarkID");
inline const QString BingRecord = QStringLiteral("BingRecord");
inline const QString RatedCurrentVersion = QStringLiteral("kRatedCurrentVersion");

namespace defaults {
inline const QString FromLang = QStringLiteral("en");
inline const QString ToLang = QStringLiteral("zh-CHS");
constexpr qint64 EngineList = 1;
constexpr qint64 TotalCount = 1;
constexpr qint64 Background = 0;
constexpr qint64 OCRDelayTime = 10;
}  // namespace defaults

}  // namespace keys

// The folder inside the app's Documents folder that the export files go into.
inline const QString kSharingFolderName = QStringLiteral("Sharing Files - NOT RENAME or DELETE");
