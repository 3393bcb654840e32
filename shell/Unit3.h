#pragma once

#include <QImage>
#include <QWidget>

// The picture area: draws the picture at the largest size that fits with
// its proportions kept, anchored at the top-left corner.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

    // Where the picture is drawn in an area of this size: whole pixels,
    // truncated.
    static QRect placement(const QSize &picture, const QSize &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// The picture window: shows a topic's picture or scheme.
class TForm3 : public QWidget {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    // Loads the picture by the file's extension (JPEG, BMP, ICO, WMF, EMF).
    // Throws AppError for another extension or a damaged file; the window
    // then keeps its previous picture.
    void loadPicture(const QString &path);

    PictureBox *Image1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
};

extern TForm3 *Form3;
