#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

// A media player with the semantics the lesson commands rely on:
//  - open() closes what was open (ending its playback) and opens fileName()
//    without playing; a file that cannot be opened throws AppError naming it
//    and leaves the player closed and ready for the next file;
//  - play() starts from the current position, from the start when at the end;
//  - stop() stops, keeping the position;
//  - play() and stop() with nothing open throw "No MCI device open".
// A video plays in a window of its own.
class MediaPlayer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPlayer)

public:
    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    void setFileName(const QString &path) { m_fileName = path; }
    const QString &fileName() const { return m_fileName; }
    // The file currently open; empty when closed.
    const QString &openedFile() const { return m_openedFile; }

    void open();
    void play();
    void stop();
    void close();

    bool isOpen() const { return !m_openedFile.isEmpty(); }
    bool isPlaying() const;
    // The playing position in milliseconds; 0 when closed.
    qint64 position() const;

Q_SIGNALS:
    // Playback reached the end by itself.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void waitUntilLoaded();
    void renewBackend();
    void dropBackend();

    QString m_fileName;
    QString m_openedFile;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QVideoWidget> m_video;
};
