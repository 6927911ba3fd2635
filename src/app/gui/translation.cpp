/*
 * Installs Qt's Japanese translation of its built-in texts, owned by the application; if loading
 * fails, the translator is freed and false is returned.
 */
#include "app/gui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pna::gui {

bool load_japanese_translation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qt_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace pna::gui
