#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The result window: shows the right count, the percentage and the mark of
// the finished run, and its confirmation records the result in the journal.
class TForm5 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm5)

public:
    using TextSource = std::function<QString()>;

    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Where the student's name and group are read when a row is written
    // (the sign-in window's boxes).
    void setStudentIdentity(TextSource name, TextSource group);

    // Shows the window in front and refreshes its numbers.
    void showResult();

    void FormActivate();
    void Button1Click();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr; // right count
    QLabel *Label5 = nullptr; // percentage
    QLabel *Label6 = nullptr; // mark
    QPushButton *Button1 = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void writeResultRow();

    TextSource m_name;
    TextSource m_group;
    bool m_placed = false;
};

extern TForm5 *Form5;
