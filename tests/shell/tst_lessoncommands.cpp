/*
 * Drives the lesson menu commands of the main window against one small course, built once in a
 * temporary directory and made the working directory: topics Music, Silent and Program, generated
 * WAV tones, an unreadable WAV and a program path with a blank. init opens the shell windows fresh
 * for each test and cleanup closes them, while RecordingMessages collects the error texts. run()
 * turns short step strings into topic selections and menu triggers, and FileDialogs::setChooser
 * answers the melody file dialog without showing it. The data-driven cases then compare the menu
 * check marks and the files open on the two media players. The picture tests load files into
 * TForm3 and check PictureBox's fit rule.
 */
#include "ShellWindows.h"
#include "CourseDatabase.h"
#include "FileDialogs.h"
#include "MediaPlayer.h"
#include "Messages.h"
#include "Resources.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit6.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A short sine tone as a PCM WAV file.
void writeTone(const QString &path, double seconds)
{
    // 8000 samples a second, one channel, 16 bits each: with seconds = 2 this makes 16000 samples
    // and 32000 data bytes.
    const int rate = 8000;
    const auto samples = quint32(rate * seconds);
    QByteArray pcm;
    pcm.reserve(int(samples) * 2);
    for (quint32 i = 0; i < samples; ++i) {
        // A 440 Hz sine at amplitude 8000 stays far inside the qint16 range, so the cast never
        // wraps.
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        // Each sample is stored low byte first, the little-endian order that WAV data uses.
        pcm.append(char(v & 0xff));
        pcm.append(char((v >> 8) & 0xff));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE" (4 bytes), the fmt chunk header and
    // body (24 bytes) and the data header (8 bytes), so it is 36 plus the data; a 2-second tone
    // gives 32036.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk body: length 16, format 1 (PCM), one channel, sample rate, byte rate rate * 2,
    // block size 2 and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
}

} // namespace

class TestLessonCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void clickSequences_data();
    void clickSequences();
    void failedOpens_data();
    void failedOpens();
    void playbackEndingClearsMark();
    void programCommand();
    void pictureWindow_data();
    void pictureWindow();
    void pictureScaling();

private:
    void select(const QString &title);
    void run(const QStringList &steps);

    QTemporaryDir m_dir;
    QString m_oldCwd;
    RecordingMessages m_messages;
    // Holds the shell's windows, reached below as main and picture; it is opened in init and
    // closed in cleanup around each test.
    ShellWindows m_shell;
};

void TestLessonCommands::initTestCase()
{
    const QString dir = m_dir.path();
    // Makes db1.sqlite with the urok table that the insert below fills.
    CourseDatabase::createCourse(dir, u"x"_s);
    QDir(dir).mkpath(u"media"_s);
    QDir(dir).mkpath(u"my programs"_s);
    writeTone(dir + u"/media/melody.wav"_s, 2);
    writeTone(dir + u"/media/chosen.wav"_s, 2);
    writeTone(dir + u"/media/narration.wav"_s, 2);
    writeTone(dir + u"/media/film.wav"_s, 2);
    {
        // Starts with "RIFF" but holds no sound format, so opening it must fail with a message
        // that names the file.
        QFile bad(dir + u"/media/bad.wav"_s);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("RIFF, but no sound at all\n");
    }
    {
        QFile tree(dir + u"/log.log"_s);
        QVERIFY(tree.open(QIODevice::WriteOnly));
        // Three top-level titles, each matching one urok row below, so selecting a node finds its
        // row.
        tree.write("Music\r\nSilent\r\nProgram\r\n");
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
        db.setDatabaseName(dir + u"/db1.sqlite"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Paths are stored with backslashes; the narration is stored as Media\Narration.WAV while
        // the disk holds media/narration.wav, and the Program topic's path has a blank in it.
        QVERIFY(q.exec(u"INSERT INTO urok (urok, mid, wav, avi, exe) VALUES "
                       "('Music', 'media\\melody.wav', 'Media\\Narration.WAV', 'media\\film.wav', NULL), "
                       "('Silent', NULL, NULL, NULL, NULL), "
                       "('Program', NULL, NULL, NULL, 'my programs\\run me.sh')"_s));
    }
    // Called after the block has destroyed the last QSqlDatabase and QSqlQuery using the
    // connection; Qt warns when a connection is removed while still in use.
    QSqlDatabase::removeDatabase(u"setup"_s);
    m_oldCwd = QDir::currentPath();
    // The shell resolves the stored relative paths from the current directory, so the course
    // folder stays current for the whole case.
    QDir::setCurrent(dir);
}

void TestLessonCommands::cleanupTestCase()
{
    QDir::setCurrent(m_oldCwd);
}

void TestLessonCommands::init()
{
    // Installed before the windows open, so errors raised while they start are recorded too.
    Messages::setInstance(&m_messages);
    m_messages.clear();
    m_shell.open();
}

void TestLessonCommands::cleanup()
{
    // Resets the chooser, so a dialog answer set by one row cannot answer a dialog in the next.
    FileDialogs::setChooser({});
    m_shell.close();
    Messages::setInstance(nullptr);
}

// findItems without MatchRecursive searches only top-level nodes, which is enough here because all
// three topics are top-level; making the node current is what runs the shell's topic handling.
void TestLessonCommands::select(const QString &title)
{
    const auto found = m_shell.main->TreeView1->findItems(title, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    m_shell.main->TreeView1->setCurrentItem(found.constFirst());
}

void TestLessonCommands::clickSequences_data()
{
    // The narration's stored name differs in letter case from the file: the
    // file on disk is what opens.
    // Steps: "topic:T" selects a topic, "N5", "N8", "nn3", "N7:file" chooses a
    // file in the dialog, "N7:" cancels it.
    QTest::addColumn<QStringList>("steps");
    // melodyMark is N5's check state and narrationMark is N8's; melodyPlaying is checked only when
    // a melody file is open.
    QTest::addColumn<bool>("melodyMark");
    QTest::addColumn<QString>("melodyOpen"); // file open on MediaPlayer2
    QTest::addColumn<bool>("melodyPlaying");
    QTest::addColumn<bool>("narrationMark");
    QTest::addColumn<QString>("playerOneOpen"); // file open on MediaPlayer1

    // Silent has no melody, so N5 leaves the mark off and opens nothing.
    QTest::addRow("melody with nothing to play")
        << QStringList { "topic:Silent", "N5" } << false << "" << false << false << "";
    QTest::addRow("topic melody on") << QStringList { "topic:Music", "N5" } << true << "melody.wav" << true << false
                                     << "";
    // The second N5 clears the mark and stops the melody, but melody.wav stays open on
    // MediaPlayer2.
    QTest::addRow("topic melody on and off")
        << QStringList { "topic:Music", "N5", "N5" } << false << "melody.wav" << false << false << "";
    // Selecting another topic leaves the playing melody and its mark alone.
    QTest::addRow("melody goes on across topics")
        << QStringList { "topic:Music", "N5", "topic:Silent" } << true << "melody.wav" << true << false << "";
    QTest::addRow("choose cancelled") << QStringList { "N7:" } << false << "" << false << false << "";
    QTest::addRow("chosen melody plays") << QStringList { "N7:chosen.wav" } << true << "chosen.wav" << true << false
                                         << "";
    // With the chosen melody turned off, the next N5 plays the chosen file again, even though
    // Silent has no melody of its own.
    QTest::addRow("chosen melody off and on again")
        << QStringList { "topic:Silent", "N7:chosen.wav", "N5", "N5" } << true << "chosen.wav" << true << false << "";
    // After the chosen melody is turned off, N5 on the Music topic plays the topic's melody
    // instead of the earlier choice.
    QTest::addRow("topic melody replaces the chosen one")
        << QStringList { "N7:chosen.wav", "N5", "topic:Music", "N5" } << true << "melody.wav" << true << false << "";
    QTest::addRow("narration on") << QStringList { "topic:Music", "N8" } << false << "" << false << true
                                  << "narration.wav";
    QTest::addRow("narration on and off")
        << QStringList { "topic:Music", "N8", "N8" } << false << "" << false << false << "narration.wav";
    QTest::addRow("narration where there is none")
        << QStringList { "topic:Silent", "N8" } << false << "" << false << false << "";
    // nn3 opens the video on MediaPlayer1, which ends the narration and clears N8.
    QTest::addRow("video ends the narration")
        << QStringList { "topic:Music", "N8", "nn3" } << false << "" << false << false << "film.wav";
    // The two players work side by side: the melody on MediaPlayer2 and the narration on
    // MediaPlayer1, with both marks checked.
    QTest::addRow("melody and narration together")
        << QStringList { "topic:Music", "N5", "N8" } << true << "melody.wav" << true << true << "narration.wav";
}

void TestLessonCommands::clickSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, melodyMark);
    QFETCH(QString, melodyOpen);
    QFETCH(bool, melodyPlaying);
    QFETCH(bool, narrationMark);
    QFETCH(QString, playerOneOpen);

    run(steps);
    TForm1 &w = *m_shell.main;
    // No row may produce an error, including the narration whose stored name differs in letter
    // case from the file.
    QCOMPARE(m_messages.errors, QStringList());
    QCOMPARE(w.N5->isChecked(), melodyMark);
    QCOMPARE(QFileInfo(w.MediaPlayer2->openedFile()).fileName(), melodyOpen);
    QCOMPARE(w.N8->isChecked(), narrationMark);
    QCOMPARE(QFileInfo(w.MediaPlayer1->openedFile()).fileName(), playerOneOpen);
    if (!melodyOpen.isEmpty()) {
        // The playing state can lag behind the trigger, so it is polled.
        QTRY_COMPARE(w.MediaPlayer2->isPlaying(), melodyPlaying);
    }
}

// A melody that fails to open takes the mark with it: the marks say what
// plays, and the player takes the next file.
void TestLessonCommands::failedOpens_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("melodyMark");
    QTest::addColumn<QString>("melodyOpen");

    // Picking bad.wav while the melody plays stops it, clears N5 and leaves no file open on
    // MediaPlayer2.
    QTest::addRow("failed pick ends the playing melody")
        << QStringList { "topic:Music", "N5", "N7:bad.wav" } << false << "";
    // After the failed pick, N5 falls back to the topic melody.
    QTest::addRow("melody item after a failed pick plays the topic melody")
        << QStringList { "topic:Music", "N5", "N7:bad.wav", "N5" } << true << "melody.wav";
    // The failed pick also drops the earlier choice, so on Silent the next N5 finds nothing to
    // play.
    QTest::addRow("melody item after a failed pick, nothing to play")
        << QStringList { "topic:Silent", "N7:chosen.wav", "N7:bad.wav", "N5" } << false << "";
    QTest::addRow("good pick after a failed one")
        << QStringList { "topic:Silent", "N7:bad.wav", "N7:chosen.wav" } << true << "chosen.wav";
}

void TestLessonCommands::failedOpens()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, melodyMark);
    QFETCH(QString, melodyOpen);

    run(steps);
    TForm1 &w = *m_shell.main;
    // One message, for the bad file; none of "No MCI device open".
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.constFirst().contains(u"bad.wav"_s), qPrintable(m_messages.errors.constFirst()));
    QCOMPARE(w.N5->isChecked(), melodyMark);
    QCOMPARE(QFileInfo(w.MediaPlayer2->openedFile()).fileName(), melodyOpen);
    if (!melodyOpen.isEmpty()) {
        QTRY_VERIFY(w.MediaPlayer2->isPlaying());
    }
}

// Steps run in order; a string that matches none of the forms is ignored.
void TestLessonCommands::run(const QStringList &steps)
{
    TForm1 &w = *m_shell.main;
    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith(u"topic:"_s)) {
            select(step.mid(6));
        } else if (step.startsWith(u"N7:"_s)) {
            const QString file = step.mid(3);
            // The lambda keeps its own copy of the file name; it answers with the dialog's own
            // directory plus "/media/" and the name, and an empty name gives an empty string,
            // which the command treats as a cancel.
            FileDialogs::setChooser([file](const FileDialogs::Request &request) {
                return file.isEmpty() ? QString() : request.directory + u"/media/"_s + file;
            });
            w.N7->trigger();
        } else if (step == u"N5"_s) {
            w.N5->trigger();
        } else if (step == u"N8"_s) {
            w.N8->trigger();
        } else if (step == u"nn3"_s) {
            w.nn3->trigger();
        }
    }
}

void TestLessonCommands::playbackEndingClearsMark()
{
    TForm1 &w = *m_shell.main;
    select(u"Music"_s);
    w.N5->trigger();
    w.N8->trigger();
    QVERIFY(w.N5->isChecked());
    QVERIFY(w.N8->isChecked());
    // The finished signal of each player clears the mark of the command that started it.
    Q_EMIT w.MediaPlayer2->finished();
    Q_EMIT w.MediaPlayer1->finished();
    QVERIFY(!w.N5->isChecked());
    QVERIFY(!w.N8->isChecked());
    // The next click plays again from the start.
    w.N5->trigger();
    QVERIFY(w.N5->isChecked());
}

void TestLessonCommands::programCommand()
{
    // A program whose path holds blanks starts that very file.
    const QString marker = QDir::current().filePath(u"started.txt"_s);
    // The relative path matches the stored 'my programs\run me.sh', blank included; the marker is
    // removed before the run, so a file left by an earlier run cannot pass the check.
    QFile script(u"my programs/run me.sh"_s);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho started > \"" + marker.toUtf8() + "\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    QFile::remove(marker);

    select(u"Program"_s);
    QVERIFY(m_shell.main->nn4->isEnabled());
    m_shell.main->nn4->trigger();
    QTRY_VERIFY(QFile::exists(marker));
    QVERIFY(m_messages.errors.isEmpty());
}

void TestLessonCommands::pictureWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: a real picture in that format
    QTest::addColumn<QString>("error");

    QTest::addRow("JPG in capitals") << "scheme.JPG" << QByteArray() << "";
    QTest::addRow("jpeg") << "scheme.jpeg" << QByteArray() << "";
    QTest::addRow("bmp") << "scheme.bmp" << QByteArray() << "";
    QTest::addRow("ico") << "scheme.ico" << QByteArray() << "";
    // A real PNG picture is written, yet it is refused for its extension, with a message that
    // names the extension.
    QTest::addRow("png refused") << "scheme.png" << QByteArray() << "Unknown picture file extension (.png)";
    // The name says jpg but the bytes do not form a readable picture, so the error must name the
    // file.
    QTest::addRow("damaged jpeg") << "broken.jpg" << QByteArray("\xFF\xD8\xFF\xE0 not really a picture")
                                  << "broken.jpg";
}

void TestLessonCommands::pictureWindow()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    // An empty content writes a real 64x32 picture in the format of the suffix, lower-cased so
    // "JPG" is saved too, with the .jpeg name written by the "jpg" writer.
    if (content.isEmpty()) {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QByteArray format
            = QFileInfo(file).suffix().toLower() == u"jpeg"_s ? "jpg" : QFileInfo(file).suffix().toLower().toLatin1();
        QVERIFY(image.save(path, format.constData()));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TForm3 &picture = *m_shell.picture;
    // A 10x10 picture is set first, so a failed load can be seen to leave it in place.
    QImage previous(10, 10, QImage::Format_RGB32);
    picture.Image1->setPicture(previous);
    QString message;
    // loadPicture reports a failure by throwing, and the message is kept for comparison.
    try {
        picture.loadPicture(path);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    if (error.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(picture.Image1->picture().size(), QSize(64, 32));
    } else {
        QVERIFY2(message.contains(error), qPrintable(message));
        // The window keeps its picture.
        QCOMPARE(picture.Image1->picture().size(), QSize(10, 10));
    }
}

void TestLessonCommands::pictureScaling()
{
    // placement fits the picture into the 287x182 box and keeps its shape, truncating the result:
    // 400x100 is scaled by 287/400 to 287x71.75, which gives a height of 71; 100x400 is scaled by
    // 182/400 to a width of 45.5, which gives 45.
    QCOMPARE(PictureBox::placement(QSize(400, 100), QSize(287, 182)), QRect(0, 0, 287, 71));
    QCOMPARE(PictureBox::placement(QSize(100, 400), QSize(287, 182)), QRect(0, 0, 45, 182));
    // A smaller picture is enlarged until one side fills the box: 10x10 becomes 182x182, limited
    // by the height.
    QCOMPARE(PictureBox::placement(QSize(10, 10), QSize(287, 182)), QRect(0, 0, 182, 182)); // enlarged
    // A picture of size zero gives an empty rectangle.
    QCOMPARE(PictureBox::placement(QSize(0, 0), QSize(287, 182)), QRect());
    TForm3 &picture = *m_shell.picture;
    picture.show();
    QCOMPARE(picture.Image1->size(), QSize(287, 182));
    QVERIFY(picture.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(picture.windowTitle(), u"Графическое изображение"_s);
}

QTEST_MAIN(TestLessonCommands)
#include "tst_lessoncommands.moc"
