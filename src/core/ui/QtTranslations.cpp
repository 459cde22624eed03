#include "core/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> g_translator;

// Qt 6 names the file dialogs' item types ("Folder", "Drive") in a context
// of its own that the installed catalogues do not translate yet; they hold
// the same texts under the file dialog's context, which this one answers
// from.
class FileTypeTexts : public QTranslator
{
public:
    explicit FileTypeTexts(const QTranslator& catalogue) : m_catalogue(catalogue) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !source)
            return {};
        QString text = m_catalogue.translate("QAbstractFileIconProvider", source, disambiguation, n);
        if (text.isEmpty())
            text = m_catalogue.translate("QFileDialog", source, disambiguation, n);
        if (text.isEmpty())
            text = m_catalogue.translate("QFileDialog", source, nullptr, n);
        return text;
    }

private:
    const QTranslator& m_catalogue;
};

std::unique_ptr<FileTypeTexts> g_fileTypes;

// Qt's file dialogs write the files' dates in the system's locale, not in
// the program's regional formats: a proxy on each dialog's file model writes
// them as the rest of the program does ("19/12/26 15:00", not "19 Dec 2026").
class FileDialogDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == DateColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int DateColumn = 3;
};

// Gives each file dialog, as it first shows, the dates proxy.
class FileDialogWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !dialog->proxyModel())
                dialog->setProxyModel(new FileDialogDates(dialog));
        return false;
    }
};

void WatchFileDialogs()
{
    static FileDialogWatcher* watcher = nullptr;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new FileDialogWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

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
    WatchFileDialogs();
    const QString locale = QtCatalogueLocale(idioma);
    if (locale.isEmpty() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(locale), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    g_fileTypes = std::make_unique<FileTypeTexts>(*translator);
    QCoreApplication::installTranslator(g_fileTypes.get());
    g_translator = std::move(translator);
    return true;
}

void RemoveQtTranslations()
{
    if (g_fileTypes && QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_fileTypes.get());
    g_fileTypes.reset();
    if (g_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_translator.get());
    g_translator.reset();
}
