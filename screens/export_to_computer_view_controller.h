#pragma once

#include "platform/widgets/view_controller.h"

class CommonActionClass;

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The help that follows an export: where the exported file lies and that it goes away with
// this screen. When the screen disappears the file-sharing folder is emptied (removed and made
// again), so an exported file exists only while the help is up.
class ExportToComputerViewController final : public platform::ViewController {
    Q_OBJECT
public:
    // The help text's key in the string table; also the text shown when the table lacks it.
    static const QString kHelpKey;

    // With a `failure` (why the export file could not be written) the screen shows that in place
    // of the help, which would send the user looking for a file that is not there.
    explicit ExportToComputerViewController(CommonActionClass& store, QString failure = {},
                                            QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void backButtonTapped();

    platform::ImageView* pictureView() const { return mPicture; }
    platform::Label* helpLabel() const { return mHelpLabel; }

private:
    CommonActionClass& mStore;
    QString mFailure;
    platform::ImageView* mPicture = nullptr;
    platform::Label* mHelpLabel = nullptr;
};
