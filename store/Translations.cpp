#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace Translations {

bool installQt(const QLocale &locale)
{
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return true;
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" bundles the modules' catalogues where the distribution ships it;
    // the modules we use are loaded one by one otherwise.
    bool base = false;
    for (const QString &module : { u"qtbase"_s, u"qtmultimedia"_s, u"qtwebengine"_s }) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, module, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            base = base || module == u"qtbase"_s;
        } else {
            delete translator;
        }
    }
    return base;
}

} // namespace Translations
