#pragma once

#include "Resources.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class CourseTab;
class DBEdit;
class DBGrid;
class DBNavigator;
class DBText;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class ResultsTab;
class Table;

// The editor window. Its lesson tab adds and removes topics (a row of the
// topics table and a node of the main window's tree each) and attaches or
// detaches the files of the current topic; its journal tab lists, filters,
// purges and prints the journal.
class TForm4 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm4)

public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    // The main window's topic tree; changed() is called after every change
    // the tab makes to it, and new nodes get the icon.
    void setTopicTree(QTreeWidget *tree, std::function<void()> changed, const QIcon &nodeIcon = {});
    // The topics and journal tables, once the data module exists. With
    // journalOnShow the journal's grid and navigator are bound when the
    // window first shows, so that a program run where it never shows (a
    // student's) never reads the journal's rows.
    void bindTables(Table *urok, Table *jurnal, bool journalOnShow = false);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet6;
    ResultsTab *ResultsSheet;

    // The lesson tab.
    QFrame *Panel4;
    QFrame *Panel5;
    DBText *DBText1;
    QPushButton *Button13;
    QPushButton *Button14;
    QPushButton *Button15;
    QPushButton *Button16;
    QPushButton *Button17;
    QPushButton *Button18;
    QPushButton *Button19;
    DBEdit *DBEdit1;
    DBEdit *DBEdit2;
    DBEdit *DBEdit3;
    DBEdit *DBEdit4;
    DBEdit *DBEdit5;
    DBEdit *DBEdit6;
    DBEdit *DBEdit7;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;
    QPushButton *BitBtn5;
    QPushButton *BitBtn6;
    QPushButton *BitBtn7;
    QLabel *Label1;
    QLineEdit *Edit3;
    DBNavigator *DBNavigator4;
    QPushButton *Button10;
    QPushButton *Button11;
    QPushButton *Button1;
    QPushButton *Button12;
    DBGrid *DBGrid5;
    QPushButton *ImportTestButton;

    // The course's own settings, beside the designed tabs.
    CourseTab *CourseSheet;

    // The journal tab.
    QFrame *Panel7;
    QCheckBox *CheckBox1;
    QLabel *Label8;
    QLineEdit *Edit1;
    QLabel *Label9;
    QLineEdit *Edit2;
    QPushButton *Button20;
    QPushButton *Button21;
    QPushButton *Button2;
    DBNavigator *DBNavigator7;
    DBGrid *DBGrid4;

    // Lesson tab handlers.
    void Button10Click();
    void Button11Click();
    void Button1Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void ImportTestButtonClick();

    // Journal tab handlers.
    void Edit1Change();
    void CheckBox1Click();
    void Button20Click();
    void Button21Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLessonTab();
    void buildJournalTab();
    void addTopic(bool asChild);
    void attach(ResourceKind kind);
    void detach(ResourceKind kind);
    Table &topics() const;
    Table &journal() const;

    QPointer<Table> m_urok;
    QPointer<Table> m_jurnal;
    QPointer<QTreeWidget> m_tree;
    std::function<void()> m_treeChanged;
    QIcon m_nodeIcon;
    bool m_placed = false;
    bool m_journalBound = false;
};

extern TForm4 *Form4;
