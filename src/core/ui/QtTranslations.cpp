#include "core/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> g_translator;

struct CatalogueOf
{
    const char* idioma;
    const char* locale;
};

// The dictionary files are named after their language, in Spanish or in
// the language itself.
const CatalogueOf Catalogues[] = {
    {"Castellano", "es"}, {"Español", "es"},    {"Català", "ca"},    {"Catalán", "ca"},    {"Francés", "fr"},
    {"Français", "fr"},   {"Italiano", "it"},   {"Inglés", "en"},    {"English", "en"},    {"Portugues", "pt_PT"},
    {"Portugués", "pt_PT"}, {"Português", "pt_PT"}, {"Alemán", "de"}, {"Deutsch", "de"},
};

} // namespace

QString QtCatalogueLocale(const QString& idioma)
{
    if (idioma.isEmpty() || idioma == QLatin1String("PorDefecto"))
        return QStringLiteral("es");
    for (const CatalogueOf& c : Catalogues)
        if (idioma.compare(QString::fromUtf8(c.idioma), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.locale);
    return {};
}

bool InstallQtTranslations(const QString& idioma)
{
    RemoveQtTranslations();
    const QString locale = QtCatalogueLocale(idioma);
    if (locale.isEmpty() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(locale), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    g_translator = std::move(translator);
    return true;
}

void RemoveQtTranslations()
{
    if (g_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_translator.get());
    g_translator.reset();
}
