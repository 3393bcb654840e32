#include "PageView.h"

#include "Messages.h"
#include "MhtServer.h"
#include "Resources.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcPageView, "korvent.pageview")

MhtServer &server()
{
    static MhtServer instance;
    return instance;
}

// Pages get no file: access and start no plug-ins; script stays on, as
// lessons animate and check answers with it.
void confine(QWebEngineSettings *settings)
{
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

// Hands the engine's requests for our scheme to the archive server.
class MhtSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const MhtServer::Reply reply = server().serve(job->requestUrl());
        switch (reply.status) {
        case MhtServer::Reply::Status::NotFound:
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        case MhtServer::Reply::Status::Denied:
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        case MhtServer::Reply::Status::Ok:
            break;
        }
        if (!reply.filePath.isEmpty()) {
            auto *file = new QFile(reply.filePath, job);
            if (!file->open(QIODevice::ReadOnly)) {
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            job->reply(reply.mimeType, file);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(reply.data);
        buffer->open(QIODevice::ReadOnly);
        job->reply(reply.mimeType, buffer);
    }
};

// Whatever a page asks for beyond the course server is refused here: web
// addresses, file: URLs, anything a page made up. What the page itself holds
// (data: and blob: URLs) stays.
class CourseOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1StringView(MhtServer::Scheme) || scheme == u"data"_s || scheme == u"blob"_s
            || scheme == u"about"_s) {
            return;
        }
        qCInfo(lcPageView) << "blocked" << info.requestUrl().scheme() << "request of a page";
        info.block(true);
    }
};

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

// A link shown for a question or message: long addresses cut in the middle.
QString shownAddress(const QUrl &url)
{
    const QString text = url.toDisplayString();
    constexpr qsizetype Longest = 200;
    return text.size() <= Longest ? text : text.left(Longest / 2) + u"…"_s + text.right(Longest / 2);
}

// Pages navigate within the course; a click on a web address asks first and
// goes to the user's browser, other links are refused. The engine hands
// links of schemes it does not know here too, before it would start another
// program for them.
class CoursePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const QString scheme = url.scheme();
        if (scheme == QLatin1StringView(MhtServer::Scheme) || scheme == u"data"_s || scheme == u"blob"_s
            || scheme == u"about"_s) {
            return true;
        }
        if (!isMainFrame || type != NavigationTypeLinkClicked) {
            qCInfo(lcPageView) << "refused a" << scheme << "navigation the student did not ask for";
            return false;
        }
        // Boxes wait for an answer: not inside the engine's call.
        QMetaObject::invokeMethod(
            this,
            [url] {
                if (isWebAddress(url)) {
                    if (Messages::instance().confirm(
                            u"Ссылка ведёт на страницу в интернете:\n%1\n\nОткрыть её в браузере?"_s.arg(
                                shownAddress(url)))) {
                        QDesktopServices::openUrl(url);
                    }
                    return;
                }
                Messages::instance().inform(
                    u"Ссылка «%1» не открывается: со страниц курса открываются только другие страницы курса "
                    u"и адреса в интернете (http и https)."_s.arg(shownAddress(url)));
            },
            Qt::QueuedConnection);
        return false;
    }
};

void setUpProfile(QWebEngineProfile *profile)
{
    const QByteArray scheme(MhtServer::Scheme);
    if (profile->urlSchemeHandler(scheme))
        return;
    profile->installUrlSchemeHandler(scheme, new MhtSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new CourseOnly(profile));
    confine(profile->settings());
}

} // namespace

PageView::PageView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new CoursePage(this));
    setUpProfile(page()->profile());
    confine(page()->settings());
}

void PageView::navigate(const QString &path)
{
    m_path = path;
    // A missing file is served as missing, and the engine shows its own error page.
    setUrl(server().urlFor(QFileInfo(path).absoluteFilePath(), AppDir::path()));
}

void PageView::registerSchemes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(MhtServer::Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not a local scheme: that would let pages read file: URLs. Secure, so
    // that scripts get what they get on a site; CORS-enabled, so that a
    // page's script may fetch files of its own course.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}
