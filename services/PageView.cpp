#include "PageView.h"

#include "MhtServer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

MhtServer &server()
{
    static MhtServer instance;
    return instance;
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

// Links from plain pages to archives go through the archive server too, so
// that the linked archive shows all its parts like one opened directly.
class CoursePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && url.isLocalFile() && MhtServer::isArchiveName(url.fileName())
            && QFileInfo(url.toLocalFile()).isFile()) {
            const QUrl target = server().urlFor(url.toLocalFile());
            QMetaObject::invokeMethod(
                this, [this, target] { setUrl(target); }, Qt::QueuedConnection);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

void installHandler(QWebEngineProfile *profile)
{
    const QByteArray scheme(MhtServer::Scheme);
    if (!profile->urlSchemeHandler(scheme))
        profile->installUrlSchemeHandler(scheme, new MhtSchemeHandler(profile));
}

} // namespace

PageView::PageView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new CoursePage(this));
    installHandler(page()->profile());
}

void PageView::navigate(const QString &path)
{
    m_path = path;
    const QFileInfo file(path);
    // A missing file goes to the engine as it is, which shows its own error page.
    if (file.isFile() && MhtServer::isArchiveName(file.fileName()))
        setUrl(server().urlFor(file.absoluteFilePath()));
    else
        setUrl(QUrl::fromLocalFile(path));
}

void PageView::registerSchemes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(MhtServer::Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local like file: pages, so that pages from the web cannot reach into the course.
    scheme.setFlags(
        QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}
