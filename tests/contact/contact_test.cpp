// The app's store links and share pages, read from its configuration.
#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "contact/share_pages.h"
#include "contact/store_links.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "rules/app_config.h"
#include "support/recording_url_opener.h"
#include "support/scoped_env.h"

namespace {

// A configuration file with the given values in place of the defaults.
class ConfigFile {
public:
    // Writes each pair as a key=value line under a [services] section in a file inside a fresh
    // temporary directory, then builds the configuration from that file. For example,
    // {"StoreHost", "store.example"} becomes the line "StoreHost=store.example".
    explicit ConfigFile(const QList<QPair<QString, QString>>& values)
    {
        QFile file(mDir.filePath(QStringLiteral("parlance.conf")));
        // A failed open is recorded but construction goes on, so the configuration is then built
        // from whatever the file holds.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "[services]\n";
        for (const auto& [key, value] : values) text += key.toUtf8() + '=' + value.toUtf8() + '\n';
        file.write(text);
        file.close();
        config =
            std::make_unique<platform::Configuration>(app_config::configurationAt(file.fileName()));
    }
    // Declared before config, so the directory is made first and removed only after the
    // configuration is destroyed.
    QTemporaryDir mDir;
    std::unique_ptr<platform::Configuration> config;
};

TEST(ReviewPageLinkTest, FormBySystemVersionComparedAsNumbers)
{
    ConfigFile file({{"StoreHost", "store.example"}, {"StoreReviewHost", "reviews.example"}});
    // The review-page form is expected for versions below 7. From 7 on, the app-page form is
    // expected.
    const QString reviews = QStringLiteral(
        "itms-apps://reviews.example/WebObjects/MZStore.woa/wa/"
        "viewContentsUserReviews?type=Purple+Software&id=");
    const QString page = QStringLiteral("itms-apps://store.example/app/id");
    const struct {
        const char* version;
        const char* id;
        QString expected;
    } cases[] = {
        {"6.1", "284417353", reviews + "284417353"},
        {"6.1.3", "284417353", reviews + "284417353"},
        {"7.0", "284417353", page + "284417353"},
        {"7", "284417353", page + "284417353"},
        {"10.2", "284417353", page + "284417353"},  // "10.2" < "7.0" as text
        // Whatever an id holds stays one value of the link.
        {"10.2", "1&id=2/../x?y#z", page + "1%26id%3D2%2F..%2Fx%3Fy%23z"},
        {"6.1", "1&id=2#z", reviews + "1%26id%3D2%23z"},
    };
    // Each case checks both the form chosen by version and how the id is escaped into the link.
    for (const auto& c : cases) {
        // Labels any failure with the version and id, since all the cases share one loop.
        SCOPED_TRACE(c.version + std::string(" ") + c.id);
        const QUrl link =
            contact::reviewPageLink(QLatin1String(c.id), QLatin1String(c.version), *file.config);
        EXPECT_TRUE(link.isValid());
        // FullyEncoded compares the escaped form, so an '&' in the id must appear as %26 and '/'
        // as %2F, keeping the id one query value.
        EXPECT_EQ(link.toString(QUrl::FullyEncoded), c.expected);
    }
    // The configured hosts bring in nothing but a host.
    ConfigFile bad({{"StoreHost", "evil.example/path?x=1"}, {"StoreReviewHost", ""}});
    // A StoreHost carrying a path and query yields an invalid link for the app-page form of
    // version 7.0.
    EXPECT_FALSE(contact::reviewPageLink("1", "7.0", *bad.config).isValid());
    // An empty StoreReviewHost yields an invalid link for the review form of version 6.0.
    EXPECT_FALSE(contact::reviewPageLink("1", "6.0", *bad.config).isValid());
}

TEST(SocialComposerTest, SharePagesCarryTheTextAsOneValue)
{
    // Facebook gets a non-web scheme and Tencent an empty page, so both must come out unavailable
    // below.
    ConfigFile file({{"TwitterSharePage", "https://share.example/intent/tweet"},
                     {"SinaWeiboSharePage", "https://weibo.example/share.php?appkey=1"},
                     {"FacebookSharePage", "ftp://fb.example/share"},
                     {"TencentWeiboSharePage", ""}});
    const QString text = QStringLiteral("Try it: Parlance 翻译 & more #1 a+b=c");
    // Spaces are %20 rather than '+', and '&', '#', '+' and '=' are all escaped, so the text
    // cannot split into further query items.
    const QString escaped = QStringLiteral(
        "Try%20it%3A%20Parlance%20%E7%BF%BB%E8%AF%91%20%26%20more%20%231%20a%2Bb%3Dc");
    EXPECT_EQ(contact::sharePageUrl(platform::SocialService::Twitter, text, *file.config)
                  .toString(QUrl::FullyEncoded),
              "https://share.example/intent/tweet?text=" + escaped);
    const QUrl weibo =
        contact::sharePageUrl(platform::SocialService::SinaWeibo, text, *file.config);
    // The configured appkey=1 query stays, and the text is appended after it as title.
    EXPECT_EQ(weibo.toString(QUrl::FullyEncoded),
              "https://weibo.example/share.php?appkey=1&title=" + escaped);
    // Decoding the title gives back the exact text, so the escaping loses nothing.
    EXPECT_EQ(QUrlQuery(weibo).queryItemValue("title", QUrl::FullyDecoded), text);
    // No web page (or not a web address): not available.
    for (const auto service :
         {platform::SocialService::Facebook, platform::SocialService::TencentWeibo}) {
        // An invalid URL and isShareAvailable returning false go together for these services.
        EXPECT_FALSE(contact::sharePageUrl(service, text, *file.config).isValid());
        EXPECT_FALSE(contact::isShareAvailable(service, *file.config));
    }
    EXPECT_TRUE(contact::isShareAvailable(platform::SocialService::Twitter, *file.config));

    // Facebook shares a link: the app's store page on the web, when there is an app id.
    ConfigFile facebook({{"FacebookSharePage", "https://fb.example/sharer.php"},
                         {"StoreHost", "store.example"},
                         {"StoreAppId", "284417353"}});
    // quote carries the text, and u carries the store page built from StoreHost and StoreAppId,
    // escaped as one value.
    EXPECT_EQ(
        contact::sharePageUrl(platform::SocialService::Facebook, "hi", *facebook.config)
            .toString(QUrl::FullyEncoded),
        "https://fb.example/sharer.php?quote=hi&u=https%3A%2F%2Fstore.example%2Fapp%2Fid284417353");
    // Set empty where nothing stands over it (the environment), there is no link to share.
    testsupport::ScopedEnv env;
    // The environment value set empty takes the place of the built-in id, so the u parameter is
    // left out entirely rather than sent empty.
    env.set("PARLANCE_STORE_APP_ID", QString());
    ConfigFile noId(
        QList<QPair<QString, QString>>{{"FacebookSharePage", "https://fb.example/sharer.php"}});
    EXPECT_EQ(contact::sharePageUrl(platform::SocialService::Facebook, "hi", *noId.config)
                  .toString(QUrl::FullyEncoded),
              "https://fb.example/sharer.php?quote=hi");
}

// The app's own store id is built in and stays a setting: the rating link and the link a
// Facebook post shares carry it without a word in the file, and a file of an earlier version,
// which lists the key empty, gets it too.
TEST(ReviewPageLinkTest, TheAppsOwnLinksCarryItsStoreIdByDefault)
{
    // DeviceProfile::setCurrent changes shared state, so the profile is saved here and restored at
    // the end for later tests.
    const platform::DeviceProfile previous = platform::DeviceProfile::current();
    const struct {
        const char* name;
        QList<QPair<QString, QString>> values;
        const char* id;
    } cases[] = {
        {"a file without the key", {}, "482915736"},
        {"an earlier version's file", {{"StoreAppId", ""}}, "482915736"},
        {"an id of the user's own", {{"StoreAppId", "284417353"}}, "284417353"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigFile file(c.values);
        // An empty StoreAppId reads the same as a missing one and falls back to the built-in id
        // 482915736.
        EXPECT_EQ(file.config->value(app_config::StoreAppId), QLatin1String(c.id));
        const QString id = QLatin1String(c.id);
        const struct {
            const char* version;
            QString link;
        } devices[] = {
            {"6.1",
             "itms-apps://ax.itunes.apple.com/WebObjects/MZStore.woa/wa/"
             "viewContentsUserReviews?type=Purple+Software&id=" +
                 id},
            {"10.2", "itms-apps://itunes.apple.com/app/id" + id},
        };
        for (const auto& d : devices) {
            // Copies the saved profile so that only the system version differs between the two
            // checks.
            platform::DeviceProfile profile = previous;
            profile.systemVersion = QLatin1String(d.version);
            platform::DeviceProfile::setCurrent(profile);
            EXPECT_EQ(contact::reviewPageLinkForThisApp(*file.config).toString(QUrl::FullyEncoded),
                      d.link);
        }
        // Without configured share or store hosts, the default Facebook sharer and store host are
        // used, with the id in u.
        EXPECT_EQ(contact::sharePageUrl(platform::SocialService::Facebook, "hi", *file.config)
                      .toString(QUrl::FullyEncoded),
                  "https://www.facebook.com/sharer/sharer.php?quote=hi&u=https%3A%2F%2F"
                  "itunes.apple.com%2Fapp%2Fid" +
                      id);
    }
    platform::DeviceProfile::setCurrent(previous);
}

TEST(SharePagesTest, AComposerIsMadeOnlyForAServiceWithAPage)
{
    ConfigFile file({{"TwitterSharePage", "https://share.example/intent/tweet"},
                     {"TencentWeiboSharePage", ""}});
    testsupport::RecordingUrlOpener opener;
    QPointer<platform::SocialComposeViewController> composer =
        contact::composeShare(platform::SocialService::Twitter, *file.config, opener);
    // ASSERT stops the test here, so the calls below never go through a null pointer.
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->serviceType(), platform::SocialService::Twitter);
    // QPointer does not own the composer, so it is deleted explicitly through data().
    delete composer.data();
    // TencentWeibo has an empty page, so composeShare makes no composer at all.
    EXPECT_EQ(contact::composeShare(platform::SocialService::TencentWeibo, *file.config, opener),
              nullptr);
}

}  // namespace
