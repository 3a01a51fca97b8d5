#include "export_to_computer_view_controller.h"

#include "platform/core/bundle.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "record_rules.h"
#include "store/common_action_class.h"

const QString ExportToComputerViewController::kHelpKey = QStringLiteral(
    "1. Connect your device to USB, open iTunes.\n 2. Select Your Device => Apps => File Sharing "
    "=> Parlance.\n 3. Click 'Sharing Files - NOT RENAME or DELETE' and save to computer.\n 4. "
    "Cautions: DO NOT RENAME or DELETE 'Sharing Files - NOT RENAME or DELETE' in iTunes, "
    "otherwise we will fail to share files with computer");

ExportToComputerViewController::ExportToComputerViewController(CommonActionClass& store,
                                                               QString failure, QObject* parent)
    : ViewController(parent), mStore(store), mFailure(std::move(failure))
{
}

void ExportToComputerViewController::viewDidLoad()
{
    QWidget* root = view();
    platform::view::setBackgroundColor(root, platform::color::gray());
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, platform::color::gray());
    root->setPalette(palette);

    // Placed as on the device's screen, whose top the navigation bar covers.
    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    const qreal top = 96 - platform::NavigationController::kBarHeight;
    mPicture = new platform::ImageView(
        platform::Bundle::main().imageNamed(QStringLiteral("itunes-export.png")), root);
    platform::view::setFrame(mPicture, QRectF(15, top, bounds.width() - 30, bounds.height() - 192));
    const qreal w = bounds.width() - 30;
    const qreal h = bounds.height() - 192;
    mHelpLabel = new platform::Label(mPicture);
    // The text is drawn inside the card: from 0.15 of its height down to its foot.
    platform::view::setFrame(mHelpLabel, QRectF(5, 0.15 * h, w - 10, 0.85 * h));
    mHelpLabel->setFont(platform::view::systemFont(15));
    mHelpLabel->setWordWrap(true);
    mHelpLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The desktop text names the folder of this machine where "%1" stands.
    QString text = platform::localized(kHelpKey);
    if (!mFailure.isEmpty())
        text = platform::localized(QStringLiteral("Export failed")) + QLatin1Char('\n') + mFailure;
    else if (text.contains(QStringLiteral("%1")))
        text.replace(QStringLiteral("%1"), mStore.sharingFolderPath());
    mHelpLabel->setText(text);
    mHelpLabel->setAccessibleName(text);
}

void ExportToComputerViewController::viewDidDisappear(bool /*animated*/)
{
    mStore.emptySharingFolder();
}

void ExportToComputerViewController::backButtonTapped()
{
    if (platform::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
