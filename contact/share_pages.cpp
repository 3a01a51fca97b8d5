/*
 * Builds web share links for social services from page addresses in the configuration. A private
 * table gives each service its configuration key and the query field that carries the text. The
 * configured address is then checked to be a usable http(s) page. From that page the text, and for
 * Facebook the app's web store page, are appended as escaped query values. Availability and the
 * composer both rest on the same page check, and the composer builds its link only when the post
 * is made.
 */
#include "share_pages.h"

#include "platform/core/configuration.h"
#include "rules/app_config.h"

namespace contact {

namespace {

using platform::SocialService;

struct SharePageInfo {
    const char* pageKey;    // configuration key of the web share page
    const char* textField;  // the page's query field for the text
};

// A service value outside the four cases falls through to a pair of empty strings.
SharePageInfo info(SocialService service)
{
    switch (service) {
    case SocialService::Facebook:
        return {app_config::FacebookSharePage.name, "quote"};
    case SocialService::Twitter:
        return {app_config::TwitterSharePage.name, "text"};
    case SocialService::SinaWeibo:
        return {app_config::SinaWeiboSharePage.name, "title"};
    case SocialService::TencentWeibo:
        return {app_config::TencentWeiboSharePage.name, "title"};
    }
    return {"", ""};
}

QUrl sharePage(SocialService service, const platform::Configuration& configuration)
{
    const QUrl page(configuration.value(QLatin1String(info(service).pageKey)).trimmed(),
                    QUrl::StrictMode);
    const bool web =
        page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http");
    return page.isValid() && web && !page.host().isEmpty() ? page : QUrl();
}

// "https://<StoreHost>/app/id<StoreAppId>", or an invalid URL without a host or an id.
QUrl appWebPage(const platform::Configuration& configuration)
{
    const QString id = configuration.value(app_config::StoreAppId).trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(configuration.value(app_config::StoreHost).trimmed(), QUrl::StrictMode);
    // StrictMode makes a malformed host leave the URL invalid, so this catches it. An id such as
    // "abc 1" still passes here and is escaped to "abc%201" below.
    if (id.isEmpty() || !url.isValid() || url.host().isEmpty()) return {};
    url.setPath(QStringLiteral("/app/id") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                QUrl::TolerantMode);
    return url;
}

}  // namespace

QUrl sharePageUrl(SocialService service, const QString& text,
                  const platform::Configuration& configuration)
{
    QUrl page = sharePage(service, configuration);
    if (page.isEmpty()) return {};
    // The text is one query value, escaped whole: "&", "=", "#" and "+" in it stay text.
    QString query = page.query(QUrl::FullyEncoded);
    if (!query.isEmpty()) query += u'&';
    query += QLatin1String(info(service).textField) + u'=' +
             QString::fromLatin1(QUrl::toPercentEncoding(text));
    // Facebook's page shares a link, not a text alone: the app's page in the store, on the web.
    if (service == SocialService::Facebook) {
        const QUrl app = appWebPage(configuration);
        // Without a usable store host or id, Facebook still gets the text but no "u" link. The app
        // URL is escaped again as a whole so its ":" and "/" stay inside one value.
        if (app.isValid())
            query += QStringLiteral("&u=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(app.toString(QUrl::FullyEncoded)));
    }
    // The query is already fully encoded, and TolerantMode keeps its percent escapes as they are.
    page.setQuery(query, QUrl::TolerantMode);
    return page;
}

bool isShareAvailable(SocialService service, const platform::Configuration& configuration)
{
    return !sharePage(service, configuration).isEmpty();
}

platform::SocialComposeViewController* composeShare(SocialService service,
                                                    const platform::Configuration& configuration,
                                                    platform::UrlOpener& opener, QObject* parent)
{
    if (!isShareAvailable(service, configuration)) return nullptr;
    // Captured by pointer, so the link reads the configuration as it stands when the post is made,
    // not when the composer is created.
    const platform::Configuration* read = &configuration;
    return platform::SocialComposeViewController::composeViewControllerForServiceType(
        service,
        [service, read](const QString& text) { return sharePageUrl(service, text, *read); }, opener,
        parent);
}

}  // namespace contact
