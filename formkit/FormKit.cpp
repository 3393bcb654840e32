#include "FormKit.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace {

QWidget *createControl(const ControlDesign &control, QWidget *parent)
{
    switch (control.kind) {
    case ControlDesign::Kind::Label:
    case ControlDesign::Kind::WrappedLabel: {
        auto *label = new QLabel(control.caption, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(control.kind == ControlDesign::Kind::WrappedLabel);
        return label;
    }
    case ControlDesign::Kind::Edit: {
        auto *edit = new QLineEdit(parent);
        edit->setText(control.caption);
        return edit;
    }
    case ControlDesign::Kind::Button:
        return new QPushButton(control.caption, parent);
    case ControlDesign::Kind::GroupBox:
        return new QGroupBox(control.caption, parent);
    case ControlDesign::Kind::RadioButton: {
        auto *radio = new QRadioButton(control.caption, parent);
        radio->setChecked(control.checked);
        // Of a group of choices only the selected one is a tab stop; the
        // arrow keys move within the group. The stop follows the selection.
        const auto followSelection
            = [radio](bool checked) { radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); };
        followSelection(control.checked);
        QObject::connect(radio, &QRadioButton::toggled, radio, followSelection);
        return radio;
    }
    }
    return nullptr;
}

} // namespace

namespace FormKit {

QFont font(const QStringList &families, int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void apply(QWidget *widget, const ControlDesign &design)
{
    widget->setObjectName(design.name);
    if (design.fontPixels > 0 || design.bold || !design.fontFamilies.isEmpty()) {
        QFont f = widget->font();
        if (!design.fontFamilies.isEmpty()) {
            f.setFamilies(design.fontFamilies);
        }
        if (design.fontPixels > 0) {
            f.setPixelSize(design.fontPixels);
        }
        f.setBold(design.bold);
        widget->setFont(f);
    }
    if (design.colour.isValid()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, design.colour);
        palette.setColor(QPalette::ButtonText, design.colour);
        palette.setColor(QPalette::Text, design.colour);
        widget->setPalette(palette);
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(design.caption);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(design.caption);
    }
    if (design.geometry.size().isEmpty()) {
        widget->move(design.geometry.topLeft());
        widget->adjustSize();
    } else {
        widget->setGeometry(design.geometry);
    }
}

void raisePanel(QFrame *panel)
{
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(1);
}

void centre(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QSize nominalFrame()
{
    return { 4 + 4, 4 + 19 + 4 };
}

void build(QWidget *form, const FormDesign &design)
{
    form->setObjectName(design.name);
    form->setWindowTitle(design.caption);
    QFont font(design.fontFamily);
    font.setPixelSize(design.fontPixelSize);
    form->setFont(font);

    // Window managers draw frames of their own size, so the outer size can
    // only be met approximately: the client area gets the designed outer size
    // minus the frame it was designed with, which is what the layout needs,
    // and the frame's corner goes to the designed screen position.
    form->resize(design.outerSize - nominalFrame());
    form->move(design.position);

    QHash<QString, QWidget *> byName;
    for (const ControlDesign &control : design.controls) {
        QWidget *parent = control.parent.isEmpty() ? form : byName.value(control.parent);
        Q_ASSERT(parent);
        QWidget *widget = createControl(control, parent);
        widget->setObjectName(control.name);
        QRect geometry = control.geometry;
        if (parent == form) {
            geometry.translate(design.designScrollX, 0);
        }
        if (control.kind == ControlDesign::Kind::Label || control.kind == ControlDesign::Kind::RadioButton) {
            // The designed widths fit the designed font; the substitute runs a
            // little wider, and a caption is widened rather than cut off.
            geometry.setWidth(std::max(geometry.width(), widget->sizeHint().width()));
        }
        widget->setGeometry(geometry);
        byName.insert(control.name, widget);
    }

    // Tab order: the window's own stops by their numbers; a container's
    // children follow the container in table order.
    QList<const ControlDesign *> topLevel;
    for (const ControlDesign &control : design.controls) {
        if (control.parent.isEmpty() && control.tabOrder >= 0) {
            topLevel.append(&control);
        }
    }
    std::stable_sort(topLevel.begin(), topLevel.end(),
        [](const ControlDesign *a, const ControlDesign *b) { return a->tabOrder < b->tabOrder; });
    QList<QWidget *> chain;
    for (const ControlDesign *control : topLevel) {
        if (control->kind != ControlDesign::Kind::GroupBox) {
            chain.append(byName.value(control->name));
        }
        for (const ControlDesign &child : design.controls) {
            if (child.parent == control->name) {
                chain.append(byName.value(child.name));
            }
        }
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
    if (!chain.isEmpty()) {
        chain.first()->setFocus();
    }
}

} // namespace FormKit
