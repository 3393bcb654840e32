#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

// The sign-in window: a borderless paper scroll that fades in, takes the
// student's name and group, and on a click of its drawn entry button fades
// out and opens the main window. It stays alive, hidden, holding the
// student's identity until the program ends.
class TForm6 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm6)

public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

    // The window shown (maximized) once the fade-out ends.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    QString studentName() const;
    QString studentGroup() const;

    // 0 transparent … 255 opaque.
    int opacity() const { return m_opacity; }

    // Controls, under their designer names.
    QLabel *Image1;
    QWidget *Image2;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QTimer *Timer1;
    QTimer *Timer2;

public Q_SLOTS:
    void Timer1Timer();
    void Timer2Timer();
    void Image2Click();
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setOpacity(int value);

    QPointer<QWidget> m_mainWindow;
    int m_opacity = 0;
    bool m_placed = false;
    bool m_image2Pressed = false;
};

extern TForm6 *Form6;
