/*
 * Builds web share URLs for each service from the configuration and runs a small modal composer
 * that posts by opening such a URL. sharePage decides whether a service is available, and
 * sharePageUrl adds the text field, plus the app's store page for SocialService::Facebook. The
 * controller is made only for an available service and builds its card inside a ModalOverlay in
 * present. It counts as presented exactly while mOverlay is set. post hands the URL to the
 * UrlOpener and closes only on success, and close keeps the edited text and defers deleting both
 * the overlay and the controller.
 */
#include "social_composer.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "configuration.h"
#include "controls.h"
#include "localization.h"
#include "modal_overlay.h"
#include "url_opener.h"
#include "view.h"

namespace platform {

namespace {

// Card geometry: the width cap, the fixed height, the inner padding and the height of the top bar
// that holds Cancel, the title and Post.
constexpr qreal kCardWidth = 300;
constexpr qreal kCardHeight = 240;
constexpr qreal kPadding = 12;
constexpr qreal kBarHeight = 44;

struct ServiceInfo {
    const char* name;
    const char* pageKey;    // configuration key of the web share page
    const char* textField;  // the page's query field for the text
};

ServiceInfo info(SocialService service)
{
    switch (service) {
    case SocialService::Facebook:
        return {"Facebook", "FacebookSharePage", "quote"};
    case SocialService::Twitter:
        return {"Twitter", "TwitterSharePage", "text"};
    case SocialService::SinaWeibo:
        return {"Sina Weibo", "SinaWeiboSharePage", "title"};
    case SocialService::TencentWeibo:
        return {"Tencent Weibo", "TencentWeiboSharePage", "title"};
    }
    return {"", "", ""};
}

QUrl sharePage(SocialService service, const Configuration& configuration)
{
    const QUrl page(configuration.value(QLatin1String(info(service).pageKey)).trimmed(),
                    QUrl::StrictMode);
    const bool web =
        page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http");
    return page.isValid() && web && !page.host().isEmpty() ? page : QUrl();
}

// "https://<StoreHost>/app/id<StoreAppId>", or an invalid URL without a host or an id.
QUrl appWebPage(const Configuration& configuration)
{
    const QString id = configuration.value(config::StoreAppId).trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(configuration.value(config::StoreHost).trimmed(), QUrl::StrictMode);
    if (id.isEmpty() || !url.isValid() || url.host().isEmpty()) return {};
    // The id is percent-encoded so that a '/' or '?' in it stays inside the last path segment: id
    // '12/3' gives '/app/id12%2F3'.
    url.setPath(QStringLiteral("/app/id") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                QUrl::TolerantMode);
    return url;
}


}  // namespace

QString socialServiceName(SocialService service)
{
    return QLatin1String(info(service).name);
}

QUrl sharePageUrl(SocialService service, const QString& text, const Configuration& configuration)
{
    QUrl page = sharePage(service, configuration);
    if (page.isEmpty()) return {};
    // The text is one query value, escaped whole: "&", "=", "#" and "+" in it stay text.
    QString query = page.query(QUrl::FullyEncoded);
    // Any query the configured page already has is kept: 'lang=en' plus the text 'hi there' for
    // Twitter gives 'lang=en&text=hi%20there'.
    if (!query.isEmpty()) query += u'&';
    query += QLatin1String(info(service).textField) + u'=' +
             QString::fromLatin1(QUrl::toPercentEncoding(text));
    // Facebook's page shares a link, not a text alone: the app's page in the store, on the web.
    if (service == SocialService::Facebook) {
        const QUrl app = appWebPage(configuration);
        // The app URL is encoded again as a value, so its ':' and '/' become %3A and %2F inside
        // u=.
        if (app.isValid())
            query += QStringLiteral("&u=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(app.toString(QUrl::FullyEncoded)));
    }
    page.setQuery(query, QUrl::TolerantMode);
    return page;
}

bool SocialComposeViewController::isAvailableForServiceType(SocialService service,
                                                            const Configuration& configuration)
{
    return !sharePage(service, configuration).isEmpty();
}

bool SocialComposeViewController::isAvailableForServiceType(SocialService service)
{
    return isAvailableForServiceType(service, Configuration::standard());
}

SocialComposeViewController* SocialComposeViewController::composeViewControllerForServiceType(
    SocialService service, UrlOpener& opener, QObject* parent)
{
    if (!isAvailableForServiceType(service)) return nullptr;
    return new SocialComposeViewController(service, opener, parent);
}

SocialComposeViewController::SocialComposeViewController(SocialService service, UrlOpener& opener,
                                                         QObject* parent)
    : QObject(parent), mService(service), mOpener(opener)
{
}

SocialComposeViewController::~SocialComposeViewController()
{
    // Covers a composer destroyed while still presented; after close, mOverlay is null and nothing
    // is deleted here.
    delete mOverlay.data();
}

QString SocialComposeViewController::text() const
{
    // Outside presentation the text is mInitialText, which close refreshes from the editor.
    return mTextView ? mTextView->toPlainText() : mInitialText;
}

bool SocialComposeViewController::setInitialText(const QString& text)
{
    // Refused while presented, because the editor copied mInitialText in present and would not see
    // a change.
    if (isPresented()) return false;
    mInitialText = text;
    return true;
}

void SocialComposeViewController::present(QWidget* view, bool /*animated*/)
{
    if (isPresented()) return;
    auto* overlay = new detail::ModalOverlay(view);
    const QString name = socialServiceName(mService);
    overlay->setAccessibleName(name);
    auto* card = new detail::ModalCard(overlay);
    // The width is capped but keeps kPadding on each side, and the card is centred: a host 280
    // wide gives width 256 at x 12. The top sits a sixth of the way down, at least 20.
    const QSizeF host = view::frame(overlay).size();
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
    auto* title = new QLabel(name, card);
    QFont bold = view::systemFont(17);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    view::setFrame(title, QRectF(80, 0, width - 160, kBarHeight));

    mTextView = new QPlainTextEdit(card);
    mTextView->setPlainText(mInitialText);
    mTextView->setAccessibleName(name);
    mTextView->setFrameShape(QFrame::NoFrame);
    mTextView->setFont(view::systemFont(16));
    view::setFrame(mTextView, QRectF(kPadding, kBarHeight + kPadding, width - 2 * kPadding,
                                     kCardHeight - kBarHeight - 2 * kPadding));

    connect(mCancel, &QAbstractButton::clicked, this, &SocialComposeViewController::cancel);
    connect(mPost, &QAbstractButton::clicked, this, &SocialComposeViewController::post);
    // Set only once the card is built, so isPresented turns true with every child in place.
    mOverlay = overlay;
    overlay->present();
    mTextView->setFocus();
}

bool SocialComposeViewController::post()
{
    if (!isPresented()) return false;
    // On a failed open the composer stays presented with its text, so posting can be tried again.
    if (!mOpener.openURL(sharePageUrl(mService, text(), Configuration::standard()))) return false;
    close();
    return true;
}

void SocialComposeViewController::cancel()
{
    if (isPresented()) close();
}

void SocialComposeViewController::close()
{
    // Read before mTextView is cleared, since text() falls back to mInitialText once it is null.
    mInitialText = text();
    mTextView = nullptr;
    mPost = nullptr;
    mCancel = nullptr;
    // The tap that got here may still be running inside one of the composer's buttons.
    mOverlay->hide();
    mOverlay->deleteLater();
    mOverlay = nullptr;
    // The controller deletes itself on a later pass of the event loop.
    deleteLater();
}

}  // namespace platform
