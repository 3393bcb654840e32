#include "parallelcalc/Unit1.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The window is designed in a Windows bitmap font; Liberation Sans is the
    // nearest sans-serif face installed here.
    QFont::insertSubstitution(u"MS Sans Serif"_s, u"Liberation Sans"_s);
    parallelcalc::TForm1 form;
    form.show();
    return app.exec();
}
