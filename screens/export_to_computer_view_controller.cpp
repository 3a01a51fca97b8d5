#include "export_to_computer_view_controller.h"

#include <cmath>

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

namespace {
// Below the illustration along the top of "itunes-export.png" (it ends at 0.17 of the
// picture's height), as a share of the height.
constexpr qreal kIllustrationFoot = 0.19;
// The card's border and rounded corners keep this far from the text.
constexpr qreal kTextInset = 10;
constexpr int kHelpFontSize = 15;
constexpr int kSmallestHelpFontSize = 8;
}  // namespace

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
    // The text lies on the card's blank part: below the illustration along its top and inside
    // the border, clear of the rounded corners.
    const QRectF textFrame(kTextInset, kIllustrationFoot * h, w - 2 * kTextInset,
                           (1 - kIllustrationFoot) * h - kTextInset);
    platform::view::setFrame(mHelpLabel, textFrame);
    mHelpLabel->setWordWrap(true);
    // The folder's name and a failure's words come from the system: plain text.
    mHelpLabel->setTextFormat(Qt::PlainText);
    mHelpLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The desktop text names the folder of this machine where "%1" stands.
    QString text = platform::localized(kHelpKey);
    if (!mFailure.isEmpty())
        text = platform::localized(QStringLiteral("Export failed")) + QLatin1Char('\n') + mFailure;
    else if (text.contains(QStringLiteral("%1")))
        text.replace(QStringLiteral("%1"), mStore.sharingFolderPath());
    // The table's lines after the first begin with a space; drawn so, item 1 would start flush
    // and the others one space in. Every line starts at the margin.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace()) ++start;
        line.remove(0, start);
    }
    text = lines.join(QLatin1Char('\n'));
    // The help is drawn whole: at 15 points where it fits, else as much smaller as it needs (a
    // small phone's card holds the Chinese help, or a long folder name, only so).
    int size = kHelpFontSize;
    mHelpLabel->setText(text);
    mHelpLabel->setFont(platform::view::systemFont(size));
    // Measured in the pixels the label is drawn at, the frame's points scaled to them.
    const auto scaled = [](qreal points) {
        return int(std::lround(platform::view::toPixels(points)));
    };
    while (size > kSmallestHelpFontSize &&
           mHelpLabel->heightForWidth(scaled(textFrame.width())) > scaled(textFrame.height())) {
        --size;
        mHelpLabel->setFont(platform::view::systemFont(size));
    }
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
