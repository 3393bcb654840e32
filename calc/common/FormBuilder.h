#pragma once

#include "FormDesign.h"

#include <QSize>

class QWidget;

// Builds a window's controls from its table: each control named, placed,
// captioned and chained in tab order as designed.
class FormBuilder {
public:
    // The frame the window was designed with (a sizeable border of 4 pixels
    // and a 19-pixel caption bar). The designed outer size minus this frame is
    // the client area the controls were laid out in.
    static QSize nominalFrame();

    static void build(QWidget *form, const FormDesign &design);
};
