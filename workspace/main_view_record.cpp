// Saving results into the history and the marks, and the result's copy and mark buttons.
#include "main_view_controller.h"

#include "platform/clock.h"
#include "platform/localization.h"
#include "platform/pasteboard.h"
#include "store/common_action_class.h"

using platform::localized;

void MainViewController::saveTranslatorResult(ResultKind kind, const QString& result,
                                              RecordListType into)
{
    CommonActionClass& shared = store();
    std::optional<platform::Dictionary> records;
    if (into == HistoryList)
        records = shared.getHistoryDictionary();
    else if (into == MarkList)
        records = shared.getMarkDictionary();
    if (!records) return;

    const QString key = QString::number(mCurrIndex);
    const std::optional<QString> old = records->value(key);
    const QString value =
        old && kind != ResultAll
            ? appendResult(*old, kind, result)
            : composeRecord(shared.mEngineList(), platform::Clock::current().secondsSince1970(),
                            shared.getFromLanguage(), shared.getToLanguage(), sourceText(), kind,
                            result);
    records->insert(key, value);
    if (into == HistoryList)
        shared.setHistoryDictionary(*records);
    else
        shared.setMarkDictionary(*records);
}

void MainViewController::doAddMark()
{
    const QString shown = mOutputView->text();
    if (shown.isEmpty()) return;
    saveTranslatorResult(ResultAll, shown, MarkList);
    showNotice(QString(), localized(QStringLiteral("Mark Successfully")));
}

void MainViewController::doCopyToClipboard()
{
    platform::Pasteboard::general().setString(mOutputView->text());
    showNotice(QString(), localized(QStringLiteral("Texts have been copied into clipboard.")));
}
