// Saving results into the history and the marks, and the result's copy and mark buttons.
#include "main_view_controller.h"

#include "platform/core/localization.h"
#include "platform/widgets/pasteboard.h"

using platform::localized;

// The result is paired with a request built from the source text as it stands now, so it is saved
// with whatever the source field holds at the moment of saving.
void MainViewController::saveTranslatorResult(ResultKind kind, const QString& result,
                                              RecordListType into)
{
    mSession->saveTranslatorResult(requestFor(sourceText()), kind, result, into);
}

void MainViewController::doAddMark()
{
    const QString shown = mOutputView->text();
    // An empty result saves nothing and shows no notice.
    if (shown.isEmpty()) return;
    saveTranslatorResult(ResultAll, shown, MarkList);
    showNotice(QString(), localized(QStringLiteral("Mark Successfully")));
}

void MainViewController::doCopyToClipboard()
{
    // Even an empty result is copied, and the notice shows either way.
    mServices.pasteboard->setString(mOutputView->text());
    showNotice(QString(), localized(QStringLiteral("Texts have been copied into clipboard.")));
}
