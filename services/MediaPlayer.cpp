#include "MediaPlayer.h"

#include "AppError.h"

#include <QAudioOutput>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoWidget>

using namespace Qt::StringLiterals;

namespace {

// How long opening may take before the file counts as unplayable; a local
// file normally opens within a fraction of a second.
constexpr int OpenTimeoutMs = 15000;

QString openError(const QString &file, const QString &reason)
{
    return u"Cannot open the media file \"%1\": %2"_s.arg(QDir::toNativeSeparators(file), reason);
}

bool isSettled(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
        || status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia;
}

} // namespace

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , m_audio(std::make_unique<QAudioOutput>())
    , m_video(std::make_unique<QVideoWidget>())
{
    m_video->installEventFilter(this);
    renewBackend();
}

MediaPlayer::~MediaPlayer()
{
    dropBackend();
}

void MediaPlayer::dropBackend()
{
    if (!m_player)
        return;
    m_player->stop();
    m_player->setVideoOutput(nullptr);
    m_player->setAudioOutput(nullptr);
    m_player.reset();
}

// The backend keeps an error once it has one, through setSource() and
// stop(): a player that failed is replaced, so the next file gets a clean one.
void MediaPlayer::renewBackend()
{
    dropBackend();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_audio.get());
    m_player->setVideoOutput(m_video.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && isOpen())
            Q_EMIT finished();
    });
}

void MediaPlayer::open()
{
    close();
    const QString file = m_fileName;
    const QFileInfo info(file);
    if (!info.isFile())
        throw AppError(openError(file, u"the file does not exist"_s));

    if (m_player->error() != QMediaPlayer::NoError)
        renewBackend(); // an error while the last file played
    m_player->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    waitUntilLoaded();

    QString reason;
    if (m_player->error() != QMediaPlayer::NoError)
        reason = m_player->errorString();
    else if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        reason = u"the file is damaged or of a kind that cannot be played"_s;
    else if (!isSettled(m_player->mediaStatus()))
        reason = u"it did not open in time"_s;
    if (reason.isEmpty() && m_player->hasVideo() == false && m_player->hasAudio() == false)
        reason = u"the file holds neither sound nor video"_s;
    if (!reason.isEmpty()) {
        renewBackend();
        throw AppError(openError(file, reason));
    }
    m_openedFile = file;
    m_video->setWindowTitle(info.fileName());
}

// Opening is asynchronous in the backend; callers rely on a file being open
// (or having failed) when open() returns. User input waits meanwhile, so no
// other command runs half-way through this one.
void MediaPlayer::waitUntilLoaded()
{
    if (isSettled(m_player->mediaStatus()) || m_player->error() != QMediaPlayer::NoError)
        return;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop, [&loop](QMediaPlayer::MediaStatus status) {
        if (isSettled(status))
            loop.quit();
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    timeout.start(OpenTimeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void MediaPlayer::play()
{
    if (!isOpen())
        throw AppError(u"No MCI device open"_s);
    const qint64 duration = m_player->duration();
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia || (duration > 0 && m_player->position() >= duration))
        m_player->setPosition(0);
    if (m_player->hasVideo()) {
        if (!m_video->isVisible())
            m_video->adjustSize();
        m_video->show();
        m_video->raise();
    }
    m_player->play();
}

void MediaPlayer::stop()
{
    if (!isOpen())
        throw AppError(u"No MCI device open"_s);
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

void MediaPlayer::close()
{
    if (!isOpen())
        return;
    m_openedFile.clear();
    m_player->stop();
    m_player->setSource(QUrl());
    m_video->hide();
}

bool MediaPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 MediaPlayer::position() const
{
    return isOpen() ? m_player->position() : 0;
}

bool MediaPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the video's window stops the video, keeping its position.
    if (watched == m_video.get() && event->type() == QEvent::Close && isPlaying())
        m_player->pause();
    return QObject::eventFilter(watched, event);
}
