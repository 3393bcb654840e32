#pragma once

#include <QList>
#include <QMainWindow>

#include <memory>

class MediaPlayer;
class PageView;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Table;
class TForm3;
class TreeFile;

// The main window: the topic tree on the left, the lesson page on the right,
// the lesson commands in the menu bar and a status bar with the clock.
class TForm1 : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Windows the commands open; set once all windows exist.
    struct Windows {
        QWidget *signIn = nullptr; // closed at shutdown: that ends the program
        QWidget *test = nullptr; // "Начать тестирование"
        QWidget *password = nullptr; // "Пароль"
        QWidget *editor = nullptr; // "Редактирование"
        TForm3 *picture = nullptr; // "Схема"
    };
    void setWindows(const Windows &windows) { m_windows = windows; }

    // Binds the title label to the topics table once the data module exists.
    void bindTopics(Table *urok);

    // The editor tells the window that the tree differs from the file.
    void markTreeChanged();

    // Menu bar items, as laid out.
    QAction *nn1 = nullptr;
    QAction *nn2 = nullptr;
    QAction *nn3 = nullptr;
    QAction *nn4 = nullptr;
    QMenu *nn6 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QMenu *nn7 = nullptr;
    QAction *N8 = nullptr;
    QAction *nn5 = nullptr;
    QAction *N1 = nullptr;
    QAction *N4 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;

    QWidget *Panel1 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QLabel *DBText1 = nullptr;
    QWidget *Panel2 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QWidget *Panel3 = nullptr;
    PageView *WebBrowser1 = nullptr;
    QList<QLabel *> StatusBar1; // the three panels: date, time, credits
    MediaPlayer *MediaPlayer1 = nullptr;
    MediaPlayer *MediaPlayer2 = nullptr;
    QTimer *Timer1 = nullptr;
    QList<QIcon> ImageList1;
    QList<QIcon> ImageList2;

    // Handlers.
    void FormCreate();
    void N3Click();
    void Timer1Timer();
    void BitBtn5Click();
    void BitBtn4Click();
    void TreeView1Change(QTreeWidgetItem *node, QTreeWidgetItem *previous);
    void nn1Click();
    void nn2Click();
    void nn3Click();
    void nn4Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N2Click();
    void nn5Click();
    void N4Click();
    void N1Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildPanels();
    void swapFoldButtons();
    // Shutdown: saves the tree; throws when the file cannot be written.
    void FormClose();
    void recordVisit(const QString &topic);
    void showWindow(QWidget *window);
    void updateTitle();

    std::unique_ptr<TreeFile> m_treeFile;
    Windows m_windows;
    Table *m_urok = nullptr;
};

extern TForm1 *Form1;
