/*
 * Builds the main course window: a menu bar, a title strip with fold buttons, a topic tree beside
 * a page view, and a status bar showing date, time and credits. FormCreate loads the tree from
 * log.log in the working directory, and closeEvent writes it back, leaving the window open when
 * saving throws. Choosing a tree item locates that topic by title in the bound Table, enables each
 * command whose resource is present, shows the topic page and journals the visit. The menu
 * commands then open pictures, video, narration, melodies, programs and other windows for the
 * current topic, each run through ErrorHandler.
 */
#include "Unit1.h"

#include "AppError.h"
#include "CourseSettings.h"
#include "ErrorHandler.h"
#include "FileDialogs.h"
#include "Journal.h"
#include "MediaPlayer.h"
#include "MenuBarStyle.h"
#include "PageView.h"
#include "ProgramStart.h"
#include "Resources.h"
#include "ShellIcons.h"
#include "StudentIdentity.h"
#include "Table.h"
#include "TreeFile.h"
#include "TreeWidgetIO.h"
#include "Unit1Layout.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TForm1 *Form1 = nullptr;

namespace {

// The locale's long time format without a time zone: hours, minutes, seconds.
QString longTime(const QTime &time)
{
    // Removing every 't' drops the zone field, and trimmed takes off the blank it leaves:
    // "HH:mm:ss t" becomes "HH:mm:ss".
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return QLocale::system().toString(time, format.trimmed());
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(Unit1Layout::Caption);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    setFont(font);
    setGeometry(Unit1Layout::DesignedGeometry);
    setBackgroundRole(QPalette::Button);

    // ImageList2 index 0 is the plain topic icon and index 1 the selected one, as TreeView1Change
    // and FormCreate use them.
    ImageList1 = ShellIcons::menuImages();
    ImageList2 = ShellIcons::treeImages();

    buildMenu();
    buildPanels();

    // MediaPlayer1 serves both the video (nn3) and the narration (N8); MediaPlayer2 serves the
    // melodies of N5 and N7.
    MediaPlayer1 = new MediaPlayer(this);
    MediaPlayer1->setObjectName(u"MediaPlayer1"_s);
    MediaPlayer2 = new MediaPlayer(this);
    MediaPlayer2->setObjectName(u"MediaPlayer2"_s);
    // A melody or narration that ends by itself takes its check mark with it.
    connect(MediaPlayer2, &MediaPlayer::finished, this, [this] { N5->setChecked(false); });
    connect(MediaPlayer1, &MediaPlayer::finished, this, [this] { N8->setChecked(false); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // The first tick comes one second after start, so the date and time panels are empty until
    // then.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, ErrorHandler::slot(this, &TForm1::Timer1Timer));
    Timer1->start();

    // FormCreate runs last, after the tree, menu and status bar it uses exist; the guard handles
    // its errors instead of letting them leave the constructor.
    ErrorHandler::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

// Creates the menu from Unit1Layout's item descriptions in bar order, copying each item's name
// into objectName.
void TForm1::buildMenu()
{
    auto *bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    // The bar is the style's parent, so the style is deleted with the bar.
    auto *style = new MenuBarStyle();
    style->setParent(bar);
    bar->setStyle(style);

    auto topAction = [&](QAction *&action, const Unit1Layout::MenuItem &item) {
        action = bar->addAction(item.caption);
        action->setObjectName(item.name);
        // A negative index means no icon; value() gives an empty icon for an index past the list's
        // end.
        if (item.image >= 0) {
            action->setIcon(ImageList1.value(item.image));
        }
    };
    auto subMenu = [&](QMenu *&menu, const Unit1Layout::MenuItem &item) {
        menu = bar->addMenu(item.caption);
        menu->setObjectName(item.name);
        // Both the menu and its action in the bar carry the item's name.
        menu->menuAction()->setObjectName(item.name);
        if (item.image >= 0) {
            menu->menuAction()->setIcon(ImageList1.value(item.image));
        }
    };
    auto subAction = [&](QAction *&action, QMenu *menu, const Unit1Layout::MenuItem &item) {
        action = menu->addAction(item.caption);
        action->setObjectName(item.name);
    };
    using namespace Unit1Layout;
    topAction(nn1, Menu::nn1);
    topAction(nn2, Menu::nn2);
    topAction(nn3, Menu::nn3);
    topAction(nn4, Menu::nn4);
    subMenu(nn6, Menu::nn6);
    subAction(N5, nn6, Menu::N5);
    N6 = nn6->addSeparator();
    N6->setObjectName(u"N6"_s);
    subAction(N7, nn6, Menu::N7);
    subMenu(nn7, Menu::nn7);
    subAction(N8, nn7, Menu::N8);
    topAction(nn5, Menu::nn5);
    topAction(N1, Menu::N1);
    topAction(N4, Menu::N4);
    topAction(N2, Menu::N2);
    topAction(N3, Menu::N3);
    // N1 stays hidden; its handler only shows the editor window.
    N1->setVisible(false);

    // The check marks change only through their handlers: undo the toggle the
    // action makes by itself before the handler runs.
    const std::pair<QAction *, void (TForm1::*)()> marks[] = { { N5, &TForm1::N5Click }, { N8, &TForm1::N8Click } };
    for (const auto &[mark, handler] : marks) {
        mark->setCheckable(true);
        connect(mark, &QAction::triggered, this, [this, mark, handler] {
            // Example: N5 is checked and the user picks it. Qt unchecks it, this line checks it
            // again, and N5Click sees it checked and stops the melody.
            mark->setChecked(!mark->isChecked());
            // slot wraps the handler in the same error handling as the other menu connections and
            // is called at once.
            ErrorHandler::slot(this, handler)();
        });
    }
    connect(nn1, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::nn1Click));
    connect(nn2, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::nn2Click));
    connect(nn3, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::nn3Click));
    connect(nn4, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::nn4Click));
    connect(N7, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::N7Click));
    connect(nn5, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::nn5Click));
    connect(N1, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::N1Click));
    connect(N4, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::N4Click));
    connect(N2, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::N2Click));
    connect(N3, &QAction::triggered, this, ErrorHandler::slot(this, &TForm1::N3Click));
}

// Lays out a fixed-height title strip above a row holding the tree panel and the page view. Below
// them goes a status bar of three panels.
void TForm1::buildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(u"Form1Client"_s);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(Unit1Layout::Panel1Height);
    BitBtn5 = new QPushButton(ShellIcons::foldLeft(), Unit1Layout::FoldCaption, Panel1);
    BitBtn5->setObjectName(u"BitBtn5"_s);
    BitBtn5->setGeometry(Unit1Layout::BitBtn5Geometry);
    BitBtn4 = new QPushButton(ShellIcons::foldRight(), Unit1Layout::UnfoldCaption, Panel1);
    BitBtn4->setObjectName(u"BitBtn4"_s);
    BitBtn4->setGeometry(Unit1Layout::BitBtn4Geometry);
    // Only the fold button shows at first; the unfold button takes its place after folding.
    BitBtn4->setVisible(false);
    connect(BitBtn5, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm1::BitBtn5Click));
    connect(BitBtn4, &QPushButton::clicked, this, ErrorHandler::slot(this, &TForm1::BitBtn4Click));
    DBText1 = new QLabel(Panel1);
    DBText1->setObjectName(u"DBText1"_s);
    DBText1->move(Unit1Layout::DBText1Position);
    QFont titleFont(u"MS Sans Serif"_s);
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    DBText1->setFont(titleFont);
    DBText1->setStyleSheet(u"color: navy"_s);
    column->addWidget(Panel1);

    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel2 = new QWidget(central);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setFixedWidth(Unit1Layout::TreePanelWidth);
    auto *treeRow = new QHBoxLayout(Panel2);
    treeRow->setContentsMargins(0, 0, 0, 0);
    treeRow->setSpacing(0);
    TreeView1 = new QTreeWidget(Panel2);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setRootIsDecorated(true);
    // Topics cannot be renamed in place; their titles come only from the file.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setIconSize(QSize(16, 16));
    // Matches the button background role the window itself uses.
    TreeView1->setStyleSheet(u"QTreeWidget { background: palette(button); }"_s);
    // Before the file is read the tree holds one untitled topic.
    auto *initial = new QTreeWidgetItem(TreeView1, QStringList { QString() });
    Q_UNUSED(initial);
    connect(
        TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node, QTreeWidgetItem *previous) {
            // Each current-item change goes to TreeView1Change under the error handler, so a
            // failure there does not escape the signal.
            ErrorHandler::guarded([&] { TreeView1Change(node, previous); });
        });
    treeRow->addWidget(TreeView1);
    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(u"Panel3"_s);
    Panel3->setFixedWidth(8);
    treeRow->addWidget(Panel3);
    row->addWidget(Panel2);

    WebBrowser1 = new PageView(central);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    // Stretch 1 gives the page view all the width the tree panel leaves.
    row->addWidget(WebBrowser1, 1);
    column->addLayout(row, 1);
    setCentralWidget(central);

    auto *bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    bar->setFixedHeight(Unit1Layout::StatusBarHeight);
    bar->setSizeGripEnabled(false);
    // Designed widths of the date and time panels; 0 marks the credits panel, which stretches over
    // the rest.
    const QList<int> widths { 60, 50, 0 };
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(u"StatusBar1Panel%1"_s.arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0) {
            // Designed widths, widened when the locale's date or time is longer.
            panel->setMinimumWidth(widths[i]);
            bar->addWidget(panel);
        } else {
            bar->addWidget(panel, 1);
        }
        // The panels stay in this order: 0 date, 1 time, 2 credits line.
        StatusBar1.append(panel);
    }
}

void TForm1::FormCreate()
{
    // The working directory becomes the application directory, so log.log, zas.mht and help.mht
    // are looked up there.
    AppDir::set(QDir::currentPath());
    m_treeFile = std::make_unique<TreeFile>(AppDir::file(u"log.log"_s));
    // When the file cannot be opened or read, load throws before touching this list, and the tree
    // shows one untitled topic. A bad level in the middle of the file leaves the topics parsed
    // before it.
    TreeNodes nodes { TreeNodeData {} };
    try {
        m_treeFile->load(nodes);
    } catch (...) {
        // The tree shows what load left even on failure, and the error goes on to the
        // constructor's guard. TreeFile then keeps the old file unless the tree is marked changed.
        TreeWidgetIO::fillTree(TreeView1, nodes, ImageList2.value(0));
        throw;
    }
    TreeWidgetIO::fillTree(TreeView1, nodes, ImageList2.value(0));
    WebBrowser1->navigate(AppDir::file(u"zas.mht"_s));
    // Without course settings the credits panel stays empty.
    const std::optional<CourseSettings::Course> course = CourseSettings(AppDir::path()).course();
    StatusBar1[2]->setText(course ? course->creditsLine() : QString());
    // These commands start disabled; TreeView1Change sets them once a topic is chosen.
    nn2->setEnabled(false);
    nn3->setEnabled(false);
    nn4->setEnabled(false);
    nn5->setEnabled(false);
}

// Each move, change of current values or reset of the table refreshes the title label. The call
// also shows the current title at once. Later tree selections look topics up in this table.
void TForm1::bindTopics(Table *urok)
{
    m_urok = urok;
    connect(urok, &Table::currentChanged, this, &TForm1::updateTitle);
    connect(urok, &Table::currentValuesChanged, this, &TForm1::updateTitle);
    connect(urok, &Table::viewReset, this, &TForm1::updateTitle);
    updateTitle();
}

void TForm1::updateTitle()
{
    // With no table, or a closed one, the title is blank.
    if (!m_urok || !m_urok->isOpen()) {
        DBText1->clear();
    } else {
        DBText1->setText(m_urok->value(u"urok"_s).toString());
    }
    // The label is placed by move and has no layout, so it must be resized to its text here.
    DBText1->adjustSize();
}

void TForm1::markTreeChanged()
{
    // Before FormCreate has made the TreeFile this does nothing. After a failed load, marking the
    // tree changed is what lets save write it, backing the old file up to .bak first.
    if (m_treeFile) {
        m_treeFile->markChanged();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    bool saved = false;
    // saved is set only when FormClose returns without throwing; the guard handles the error.
    ErrorHandler::guarded([&] {
        FormClose();
        saved = true;
    });
    if (!saved) {
        // The tree could not be written: keep running with the window open.
        event->ignore();
        return;
    }
    event->accept();
    // The sign-in window closes with the main one, and quit ends the event loop even if other
    // top-level windows are still open.
    if (m_windows.signIn) {
        m_windows.signIn->close();
    }
    QCoreApplication::quit();
}

void TForm1::FormClose()
{
    if (!m_treeFile) {
        // A TreeFile for the same path is made here when FormCreate stopped before creating one.
        m_treeFile = std::make_unique<TreeFile>(AppDir::file(u"log.log"_s));
    }
    // Saves the tree as the widget shows it now; errors from TreeFile reach closeEvent's guard.
    m_treeFile->save(TreeWidgetIO::readTree(TreeView1));
}

void TForm1::N3Click()
{
    // Goes through closeEvent, so the tree is saved before the program quits.
    close();
}

void TForm1::Timer1Timer()
{
    // Date in the locale's short form, time from longTime without a zone.
    StatusBar1[0]->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    StatusBar1[1]->setText(longTime(QTime::currentTime()));
}

// Each fold button hides itself and shows the other.
void TForm1::swapFoldButtons()
{
    BitBtn4->setVisible(!BitBtn4->isVisibleTo(Panel1));
    // Reads BitBtn4's new state, so BitBtn5 always ends opposite it. isVisibleTo(Panel1) does not
    // depend on whether the window itself is shown.
    BitBtn5->setVisible(!BitBtn4->isVisibleTo(Panel1));
}

void TForm1::BitBtn5Click()
{
    swapFoldButtons();
    // The page view, which stretches, takes the width the folded tree panel gives up.
    Panel2->setFixedWidth(Unit1Layout::FoldedTreePanelWidth);
}

void TForm1::BitBtn4Click()
{
    swapFoldButtons();
    Panel2->setFixedWidth(Unit1Layout::TreePanelWidth);
}

// Moves the selected icon from previous to node and locates the topic by title in the urok column.
// It then enables each command whose resource is present and shows the topic page.
void TForm1::TreeView1Change(QTreeWidgetItem *node, QTreeWidgetItem *previous)
{
    if (previous) {
        // The old item gets the plain icon back even when no table is bound.
        previous->setIcon(0, ImageList2.value(0));
    }
    if (!node || !m_urok) {
        return;
    }
    const QString title = node->text(0);
    m_urok->locate(u"urok"_s, title);
    node->setIcon(0, ImageList2.value(1));

    // Presence alone enables a command; each handler checks isUsable again, so an enabled command
    // may do nothing. N5 is not in this list and stays enabled.
    const std::pair<ResourceKind, QAction *> commands[] = {
        { ResourceKind::Jpg, nn2 },
        { ResourceKind::Avi, nn3 },
        { ResourceKind::Wav, N8 },
        { ResourceKind::Test, nn5 },
        { ResourceKind::Htm, nn1 },
        { ResourceKind::Exe, nn4 },
    };
    for (const auto &[kind, action] : commands) {
        action->setEnabled(Resources::isPresent(*m_urok, kind));
    }

    // A usable page is shown and journaled; otherwise zas.mht is shown and no visit is recorded.
    if (Resources::isUsable(*m_urok, ResourceKind::Htm)) {
        WebBrowser1->navigate(Resources::resolve(*m_urok, ResourceKind::Htm));
        recordVisit(title);
    } else {
        WebBrowser1->navigate(AppDir::file(u"zas.mht"_s));
    }
}

void TForm1::recordVisit(const QString &topic)
{
    // Journals only when a name is signed in and DataModule2 exists; the group is read at the same
    // moment.
    const QString name = StudentIdentity::name();
    if (name.isEmpty() || !DataModule2) {
        return;
    }
    Journal::writeVisit(*DataModule2->Tjurnal, topic, name, StudentIdentity::group());
}

void TForm1::showWindow(QWidget *window)
{
    // Null windows are ignored; raise and activateWindow bring an already open window to the
    // front.
    if (!window) {
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::nn1Click()
{
    // Shows the current topic's page again.
    if (m_urok && Resources::isUsable(*m_urok, ResourceKind::Htm)) {
        WebBrowser1->navigate(Resources::resolve(*m_urok, ResourceKind::Htm));
    }
}

void TForm1::nn2Click()
{
    // Also does nothing while there is no picture window.
    if (!m_urok || !Resources::isUsable(*m_urok, ResourceKind::Jpg) || !m_windows.picture) {
        return;
    }
    m_windows.picture->loadPicture(Resources::resolve(*m_urok, ResourceKind::Jpg));
    showWindow(m_windows.picture);
}

void TForm1::nn3Click()
{
    if (!m_urok || !Resources::isUsable(*m_urok, ResourceKind::Avi)) {
        return;
    }
    // The video replaces whatever MediaPlayer1 held, narration included.
    MediaPlayer1->setFileName(Resources::resolve(*m_urok, ResourceKind::Avi));
    // The video takes the player from the narration, and its mark with it.
    N8->setChecked(false);
    MediaPlayer1->open();
    MediaPlayer1->play();
}

void TForm1::nn4Click()
{
    if (m_urok && Resources::isUsable(*m_urok, ResourceKind::Exe)) {
        // Starts the topic's program through ProgramStart.
        ProgramStart::start(Resources::resolve(*m_urok, ResourceKind::Exe));
    }
}

void TForm1::N5Click()
{
    // A checked mark means the melody is playing: picking it again stops MediaPlayer2.
    if (N5->isChecked()) {
        MediaPlayer2->stop();
        N5->setChecked(false);
        return;
    }
    if (m_urok && Resources::isUsable(*m_urok, ResourceKind::Mid)) {
        const QString melody = Resources::resolve(*m_urok, ResourceKind::Mid);
        // The player is reopened only when it holds a different file than this melody.
        if (MediaPlayer2->openedFile() != melody) {
            MediaPlayer2->setFileName(melody);
            MediaPlayer2->open();
        }
    }
    // Without a topic melody, whatever the player holds (a chosen melody)
    // plays; with nothing at all, the mark stays off.
    if (!MediaPlayer2->isOpen()) {
        return;
    }
    MediaPlayer2->play();
    N5->setChecked(true);
}

void TForm1::N7Click()
{
    // Opens the chooser in the application directory; an empty result means cancelled and leaves
    // the player alone.
    const QString file = FileDialogs::chooseFile({ this, QString(), AppDir::path(), Unit1Layout::OpenDialog1Filter });
    if (file.isEmpty()) {
        return;
    }
    // The chosen file stays in MediaPlayer2, so N5 replays it for topics without a melody of their
    // own.
    MediaPlayer2->setFileName(file);
    MediaPlayer2->open();
    MediaPlayer2->play();
    N5->setChecked(true);
}

void TForm1::N8Click()
{
    // Toggles the narration on MediaPlayer1, which it shares with the video.
    if (N8->isChecked()) {
        MediaPlayer1->stop();
        N8->setChecked(false);
        return;
    }
    if (!m_urok || !Resources::isUsable(*m_urok, ResourceKind::Wav)) {
        return;
    }
    // The file is set every time, since the video may have taken the player since.
    MediaPlayer1->setFileName(Resources::resolve(*m_urok, ResourceKind::Wav));
    MediaPlayer1->open();
    MediaPlayer1->play();
    N8->setChecked(true);
}

void TForm1::N2Click()
{
    // Help replaces the topic page in the page view.
    WebBrowser1->navigate(AppDir::file(u"help.mht"_s));
}

void TForm1::nn5Click()
{
    // The test window opens only for a topic with a usable test.
    if (m_urok && Resources::isUsable(*m_urok, ResourceKind::Test)) {
        showWindow(m_windows.test);
    }
}

void TForm1::N4Click()
{
    // The password window opens whatever topic is chosen.
    showWindow(m_windows.password);
}

void TForm1::N1Click()
{
    // Reached only through N1, whose menu entry is hidden.
    showWindow(m_windows.editor);
}
