#pragma once

#include <QLocale>

// Qt's own texts (standard buttons, print preview, page and printer set-up,
// file dialogs, command-line help) in the language of the desktop. The
// program's designed captions and messages are Russian already and stay as
// they are.
namespace Translations {

// Loads Qt's translations for `locale` from Qt's translations folder and
// installs them into the running application. Returns whether Qt's base
// translation was found; an English locale needs none and returns true.
bool installQt(const QLocale &locale = QLocale::system());

} // namespace Translations
