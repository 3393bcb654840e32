#include "AppError.h"
#include "MediaPlayer.h"
#include "QtOwnLeaks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoWidget>
#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int PlaybackTimeoutMs = 20000;

// A short tone as a PCM WAV file: 16-bit mono at 8 kHz.
QByteArray wavTone(int milliseconds)
{
    const quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    QByteArray pcm(qsizetype(samples) * 2, Qt::Uninitialized);
    for (quint32 i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(i * 2 * M_PI * 440 / rate)), pcm.data() + 2 * i);

    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav += "RIFF";
    u32(36 + quint32(pcm.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2); // block align
    u16(16); // bits per sample
    wav += "data";
    u32(quint32(pcm.size()));
    wav += pcm;
    return wav;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QString fixture(const QString &name)
{
    return QStringLiteral(KORVENT_FIXTURES_DIR "/") + name;
}

// The message of the AppError that f throws; empty when it throws none.
template <class F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

QVideoWidget *videoWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *video = qobject_cast<QVideoWidget *>(w))
            return video;
    }
    return nullptr;
}

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tone = m_dir.filePath(u"звук 1.wav"_s);
        m_otherTone = m_dir.filePath(u"other.wav"_s);
        QVERIFY(writeFile(m_tone, wavTone(300)));
        QVERIFY(writeFile(m_otherTone, wavTone(2000)));
        QVERIFY(writeFile(m_dir.filePath(u"text.wav"_s), "this is no sound at all, only some text\n"));
    }

    void nothingOpen()
    {
        MediaPlayer player;
        QVERIFY(!player.isOpen());
        QCOMPARE(errorOf([&] { player.play(); }), u"No MCI device open"_s);
        QCOMPARE(errorOf([&] { player.stop(); }), u"No MCI device open"_s);

        player.setFileName(m_tone);
        QCOMPARE(errorOf([&] { player.play(); }), u"No MCI device open"_s); // a name alone opens nothing
        player.open();
        player.close();
        QCOMPARE(errorOf([&] { player.stop(); }), u"No MCI device open"_s);
    }

    void openFailureNamesTheFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("missing file") << m_dir.filePath(u"нет файла.wav"_s);
        QTest::addRow("folder") << m_dir.path();
        QTest::addRow("text named .wav") << m_dir.filePath(u"text.wav"_s);
        QTest::addRow("empty MIDI file") << fixture(u"midi/test-empty-file.mid"_s);
        QTest::addRow("not a MIDI file") << fixture(u"midi/test-not-a-midi-file.mid"_s);
        QTest::addRow("corrupt MIDI") << fixture(u"midi/test-corrupt-file-missing-byte.mid"_s);
    }

    void openFailureNamesTheFile()
    {
        QFETCH(QString, path);
        if (path.startsWith(QStringLiteral(KORVENT_FIXTURES_DIR)) && !QFile::exists(path))
            QSKIP("the MIDI fixtures are not present");
        MediaPlayer player;
        player.setFileName(m_tone);
        player.open();
        QVERIFY(player.isOpen());

        // Opening closes what was open first, so a failure leaves nothing open.
        player.setFileName(path);
        const QString message = errorOf([&] { player.open(); });
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY(!player.isOpen());
        QVERIFY(player.openedFile().isEmpty());
        QCOMPARE(errorOf([&] { player.play(); }), u"No MCI device open"_s);

        // The failure is over: the next good file opens and plays, and a
        // second bad one reports itself, not the first.
        player.setFileName(m_otherTone);
        QCOMPARE(errorOf([&] { player.open(); }), QString());
        QVERIFY(player.isOpen());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, PlaybackTimeoutMs);
        player.setFileName(path);
        QVERIFY(errorOf([&] { player.open(); }).contains(QDir::toNativeSeparators(path)));
        player.setFileName(m_tone);
        QCOMPARE(errorOf([&] { player.open(); }), QString());
    }

    void opens_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("WAV") << m_tone;
        QTest::addRow("MIDI scale") << fixture(u"midi/test-c-major-scale.mid"_s);
        QTest::addRow("karaoke MIDI") << fixture(u"midi/test-karaoke-kar.mid"_s);
        QTest::addRow("MJPEG video") << fixture(u"video/stub_mjpeg.avi"_s);
    }

    // Opening waits until the file is open and does not start it.
    void opens()
    {
        QFETCH(QString, path);
        if (!QFile::exists(path))
            QSKIP("the media fixtures are not present");
        MediaPlayer player;
        player.setFileName(path);
        player.open();
        QVERIFY(player.isOpen());
        QCOMPARE(player.openedFile(), path);
        QVERIFY(!player.isPlaying());
        player.stop(); // stopping what does not play is no error
        QVERIFY(!player.isPlaying());
    }

    void playStopPlayAgainAndReopen()
    {
        MediaPlayer player;
        QSignalSpy finished(&player, &MediaPlayer::finished);
        player.setFileName(m_otherTone); // two seconds
        player.open();
        QCOMPARE(player.position(), 0);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() > 0, PlaybackTimeoutMs);
        player.stop();
        QVERIFY(!player.isPlaying());
        QVERIFY(player.position() > 0); // stopping keeps the position
        QCOMPARE(finished.size(), 0);

        // Play goes on and runs to the end by itself; from the end it starts over.
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PlaybackTimeoutMs);
        QVERIFY(!player.isPlaying());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), PlaybackTimeoutMs);
        QVERIFY2(player.position() < 1500, qPrintable(QString::number(player.position())));

        // Opening again ends the playback; that is no end by itself.
        player.setFileName(m_tone);
        player.open();
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.openedFile(), m_tone);
        QCOMPARE(player.position(), 0);
        QCOMPARE(finished.size(), 1);
    }

    void videoPlaysInAWindowOfItsOwn()
    {
        const QString path = fixture(u"video/stub_mjpeg.avi"_s);
        if (!QFile::exists(path))
            QSKIP("the video fixture is not present");
        // Qt's video window leaks the backing store it paints into (seen in
        // a program of a few lines that only shows one).
        const QtOwnLeaks qtVideoWindow;
        MediaPlayer player;
        QSignalSpy finished(&player, &MediaPlayer::finished);
        player.setFileName(path);
        player.open();
        QVideoWidget *window = videoWindow();
        QVERIFY(window);
        QVERIFY(!window->isVisible());

        player.play();
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), u"stub_mjpeg.avi"_s);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PlaybackTimeoutMs);

        player.close();
        QVERIFY(!window->isVisible());
    }

private:
    QTemporaryDir m_dir;
    QString m_tone;
    QString m_otherTone;
};

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
