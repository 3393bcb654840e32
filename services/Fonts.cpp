/*
 * Registers installed fallback families with QFont for the three designed font names; a request
 * for one of them tries its list in order.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Fonts {

void installSubstitutions()
{
    QFont::insertSubstitutions(u"MS Sans Serif"_s, QStringList { u"Liberation Sans"_s, u"DejaVu Sans"_s });
    QFont::insertSubstitutions(u"Arial"_s, QStringList { u"Liberation Sans"_s, u"DejaVu Sans"_s });
    QFont::insertSubstitutions(u"Times New Roman"_s, QStringList { u"Liberation Serif"_s, u"DejaVu Serif"_s });
}

} // namespace Fonts
