/*
 * Presents a modal composer for posting text to one social service: a card on a dimmed overlay
 * with Cancel, Post, the service name and an editable text box. setInitialText works only before
 * present, which builds the widgets and hands the keyboard to the text box. Post builds the share
 * URL from the current text and opens it; if opening fails, an alert appears and the composer
 * stays. Cancel and a successful post both go through close, which saves the text, removes the
 * overlay and schedules the controller's deletion.
 */
#include "platform/widgets/modal/social_composer.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "platform/core/console.h"
#include "platform/core/localization.h"
#include "platform/network/url_opener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

constexpr qreal kCardWidth = 300;
constexpr qreal kCardHeight = 240;
constexpr qreal kPadding = 12;
constexpr qreal kBarHeight = 44;

struct ServiceInfo {
    const char* name;
};

ServiceInfo info(SocialService service)
{
    switch (service) {
    case SocialService::Facebook:
        return {"Facebook"};
    case SocialService::Twitter:
        return {"Twitter"};
    case SocialService::SinaWeibo:
        return {"Sina Weibo"};
    case SocialService::TencentWeibo:
        return {"Tencent Weibo"};
    }
    return {""};
}

}  // namespace

QString socialServiceName(SocialService service)
{
    return QLatin1String(info(service).name);
}

SocialComposeViewController* SocialComposeViewController::composeViewControllerForServiceType(
    SocialService service, SharePage sharePage, UrlOpener& opener, QObject* parent)
{
    // An empty std::function means the service has no share page, so no composer is made.
    if (!sharePage) return nullptr;
    return new SocialComposeViewController(service, std::move(sharePage), opener, parent);
}

SocialComposeViewController::SocialComposeViewController(SocialService service, SharePage sharePage,
                                                         UrlOpener& opener, QObject* parent)
    : QObject(parent), mService(service), mSharePage(std::move(sharePage)), mOpener(opener)
{
}

SocialComposeViewController::~SocialComposeViewController()
{
    // The keyboard handler goes before the overlay it was made with; once close has cleared
    // mOverlay, the delete is a no-op.
    mKeyboard.reset();
    delete mOverlay.data();
}

QString SocialComposeViewController::text() const
{
    // After close the text box is gone, so the text that close saved into mInitialText is returned
    // instead.
    return mTextView ? mTextView->toPlainText() : mInitialText;
}

bool SocialComposeViewController::setInitialText(const QString& text)
{
    // Once presented, the text box holds the text, so a change here would never be shown.
    if (isPresented()) return false;
    mInitialText = text;
    return true;
}

void SocialComposeViewController::present(QWidget* view, bool /*animated*/)
{
    if (isPresented()) return;
    auto* overlay = new detail::ModalOverlay(view);
    const QString name = socialServiceName(mService);
    setAccessibleRole(overlay, QAccessible::Dialog);
    overlay->setAccessibleName(name);
    auto* card = new detail::ModalCard(overlay);
    const QSizeF host = view::frame(overlay).size();
    // The card is 300 wide unless the host is narrower. A 320-wide host gives min(300, 320 - 24) =
    // 296, centred at x = (320 - 296) / 2 = 12; a 480-high host puts the top at max(20, 80) = 80.
    const qreal width = std::min(kCardWidth, host.width() - 2 * kPadding);
    card->lines = {QLineF(0, kBarHeight, width, kBarHeight)};
    view::setFrame(card, QRectF((host.width() - width) / 2, std::max(20.0, host.height() / 6),
                                width, kCardHeight));

    mCancel = new Button(card);
    mPost = new Button(card);
    const struct {
        Button* button;
        const char* title;
        qreal x;
    } buttons[] = {{mCancel, "Cancel", 0}, {mPost, "Post", width - 80}};
    for (const auto& b : buttons) {
        b.button->setText(localized(QLatin1String(b.title)));
        b.button->setAccessibleName(b.button->text());
        b.button->setFont(view::systemFont(17));
        b.button->setTitleColor(tintColor());
        view::setFrame(b.button, QRectF(b.x, 0, 80, kBarHeight));
    }
    auto* title = new QLabel(card);
    title->setTextFormat(Qt::PlainText);
    title->setText(name);
    QFont bold = view::systemFont(17);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    view::setFrame(title, QRectF(80, 0, width - 160, kBarHeight));

    installTextAccessibility();
    mTextView = new QPlainTextEdit(card);
    mTextView->setPlainText(mInitialText);
    mTextView->setAccessibleName(name);
    mTextView->setFrameShape(QFrame::NoFrame);
    mTextView->setFont(view::systemFont(16));
    // The text box fills the card under the bar with 12 of padding on each side: a full 300 by 240
    // card gives 276 by 172.
    view::setFrame(mTextView, QRectF(kPadding, kBarHeight + kPadding, width - 2 * kPadding,
                                     kCardHeight - kBarHeight - 2 * kPadding));

    connect(mCancel, &QAbstractButton::clicked, this, &SocialComposeViewController::cancel);
    connect(mPost, &QAbstractButton::clicked, this, &SocialComposeViewController::post);
    // Set before the overlay is shown, so isPresented is already true when the buttons and the
    // keyboard handler can first fire.
    mOverlay = overlay;
    overlay->present();
    // Enter in the text breaks the line; Ctrl+Enter posts.
    mKeyboard = std::make_unique<ModalKeyboard>(
        overlay, [this] { cancel(); }, [this] { post(); });
    mKeyboard->take(mTextView);
}

bool SocialComposeViewController::post()
{
    if (!isPresented()) return false;
    // The URL is built from the live text, so edits made in the box are what get opened.
    if (!mOpener.openURL(mSharePage(text()))) {
        // The composer stays with its text; the user learns why nothing happened.
        CONSOLE << "No program opens web links: the post to" << socialServiceName(mService)
                << "was not opened";
        auto* alert = new AlertView(
            localized(QStringLiteral("Fail")),
            localized(QStringLiteral("No program on this computer opens web links, so the post "
                                     "could not be opened. Set a default web browser, then tap "
                                     "Post again.")),
            nullptr, localized(QStringLiteral("OK")), {}, this);
        // The alert is parented to the controller, and isPresented stays true, so Post can be
        // tapped again.
        alert->show();
        return false;
    }
    close();
    return true;
}

void SocialComposeViewController::cancel()
{
    if (isPresented()) close();
}

void SocialComposeViewController::close()
{
    // Saved first, because text() reads the box only while mTextView is set.
    mInitialText = text();
    mKeyboard.reset();
    // The widgets belong to the overlay; nulling these pointers makes the automation accessors
    // return null once the composer is closed.
    mTextView = nullptr;
    mPost = nullptr;
    mCancel = nullptr;
    // The tap that got here may still be running inside one of the composer's buttons.
    mOverlay->hide();
    mOverlay->deleteLater();
    mOverlay = nullptr;
    // Every close, by post or cancel, ends the controller at a later event-loop pass.
    deleteLater();
}

}  // namespace platform
