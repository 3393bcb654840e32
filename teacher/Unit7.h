#pragma once

#include "Table.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The password window: a correct password shows the main window's editing
// command, a wrong one confirmed with "Ок" hides it; after the current
// password, the change panel takes a new one twice. Whenever the window
// closes its boxes are emptied and the change panel folds away.
class TForm7 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm7)

public:
    explicit TForm7(QWidget *parent = nullptr);
    ~TForm7() override;

    // The password table (its current row holds the password); set once the
    // data module exists.
    void setPasswordTable(Table *pas) { m_pas = pas; }
    // The command whose visibility is the editing grant.
    void setEditCommand(QAction *command) { m_editCommand = command; }

    QFrame *Panel1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;
    QFrame *Panel2;
    QLabel *Label2;
    QLineEdit *Edit2;
    QLabel *Label3;
    QLineEdit *Edit3;
    QPushButton *Button3;

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setChangePanelVisible(bool visible);
    Table &passwordTable() const;

    QPointer<Table> m_pas;
    QPointer<QAction> m_editCommand;
    bool m_placed = false;
};

extern TForm7 *Form7;
