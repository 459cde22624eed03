#include "shell/ChoiceMenus.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"
#include "shell/MainMenuRules.h"
#include "shell/RecordFacade.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString Flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

QString Slashed(QString path)
{
    return path.replace(u'\\', u'/');
}

} // namespace

// ---- Food banks ----

bool IsHiddenBank(const QString& name)
{
    static const QStringList hidden = {QStringLiteral("base80"), QStringLiteral("base81"), QStringLiteral("base82"),
                                       QStringLiteral("base83")};
    return hidden.contains(name.trimmed(), Qt::CaseInsensitive);
}

QStringList BankNamesFromListing(const QString& listing)
{
    QStringList out;
    for (const QString& file : listing.split(u'|', Qt::SkipEmptyParts)) {
        if (!IsPlainFileName(file))
            continue;
        QString name = file;
        if (name.endsWith(QStringLiteral(".VM11B"), Qt::CaseInsensitive))
            name.chop(6);
        if (!name.isEmpty() && !IsHiddenBank(name))
            out << name;
    }
    return out;
}

QString BankNameOf(const QString& pathOrName)
{
    return QFileInfo(Slashed(pathOrName)).completeBaseName();
}

std::optional<bool> BankFitnessCache::flag(const QString& name) const
{
    const auto it = m_flags.constFind(name.toUpper());
    if (it == m_flags.constEnd())
        return std::nullopt;
    return *it;
}

void BankFitnessCache::set(const QString& name, bool fitness)
{
    const QString key = name.toUpper();
    if (!m_flags.contains(key))
        m_order << key;
    m_flags[key] = fitness;
    m_names[key] = name;
}

QString BankFitnessCache::text() const
{
    QString out;
    for (const QString& key : m_order)
        out += m_names.value(key) + u'=' + (m_flags.value(key) ? QStringLiteral("True") : QStringLiteral("False"))
            + u'\n';
    return out;
}

BankMenu MenuSelectBDAItems(const QStringList& bankNames, BankFitnessCache& cache,
                            const std::function<std::optional<bool>(const QString& name)>& probe,
                            bool includeNoFitness, bool includeFitness, const QString& excluded)
{
    BankMenu menu;
    for (const QString& name : bankNames) {
        if (IsHiddenBank(name))
            continue;
        std::optional<bool> fitness = cache.flag(name);
        if (!fitness && probe) {
            fitness = probe(name);
            if (fitness)
                cache.set(name, *fitness);
        }
        if (!fitness)
            continue;
        if ((*fitness && includeFitness) || (!*fitness && includeNoFitness))
            menu.names << name;
    }
    const QString excludedName = BankNameOf(excluded);
    if (!excludedName.isEmpty())
        for (const QString& name : menu.names)
            menu.enables << Flag(name.compare(excludedName, Qt::CaseInsensitive) != 0);
    return menu;
}

QString BankChoiceButtons(const QStringList& bankNames, const QString& explanation)
{
    QString out;
    for (const QString& name : bankNames)
        if (!IsHiddenBank(name))
            out += name + QStringLiteral("=<< ") + explanation + u'|';
    return out;
}

QString BankFileOfChoice(const QString& dataRoot, const QString& chosenItem)
{
    const int eq = chosenItem.indexOf(u'=');
    const QString name = (eq < 0 ? chosenItem : chosenItem.left(eq)).trimmed();
    if (name.isEmpty() || IsHiddenBank(name))
        return {};
    const QString file = FileInFolderAnyCase(QDir(dataRoot).filePath(QStringLiteral("Bancos")), name + QStringLiteral(".VM11B"));
    return file;
}

// ---- The picture menu ----

ImageMenu ImageMenuItems(bool fileUsable, const std::function<QString(const QString&)>& tra)
{
    const auto t = [&tra](const char* s) { return tra ? tra(QString::fromUtf8(s)) : QString::fromUtf8(s); };
    ImageMenu menu;
    menu.items = t("Seleccionar desde fichero") + QStringLiteral("...|") + t("Ver actual") + QStringLiteral("...|")
        + t("Ver en carpeta") + QStringLiteral("...|-|") + t("Quitar actual");
    const QString f = Flag(fileUsable);
    menu.enables = QStringLiteral("T|") + f + u'|' + f + QStringLiteral("|T|") + f;
    return menu;
}

ImageMenuAction ImageMenuChoice(int chosen)
{
    switch (chosen) {
    case 1: return ImageMenuAction::Select;
    case 2: return ImageMenuAction::View;
    case 3: return ImageMenuAction::ShowInFolder;
    case 5: return ImageMenuAction::Remove;
    default: return ImageMenuAction::None;
    }
}

// ---- Templates ----

QString TemplateFolder(const QString& sFiltro)
{
    const QString s = Slashed(sFiltro);
    const int slash = s.lastIndexOf(u'/');
    return slash < 0 ? QString() : s.left(slash + 1);
}

QString TemplateExtension(const QString& sFiltro)
{
    const QString mask = Slashed(sFiltro).section(u'/', -1);
    const int dot = mask.lastIndexOf(u'.');
    return dot < 0 ? QString() : mask.mid(dot);
}

QString ProposedTemplateName(const QString& folder, const QString& extension)
{
    const QString unique = UniqueFileName(folder + QStringLiteral("Plantilla (1)") + extension, QString());
    return QFileInfo(unique).completeBaseName();
}

QString MenuPlantillaFlow(const QString& sTipoPlantilla, const QString& sFiltro, tMenuPlantilla Modo,
                          const TemplateMenuCalls& calls)
{
    const auto tra = [&calls](const QString& s) { return calls.tra ? calls.tra(s) : s; };
    const QString folder = TemplateFolder(sFiltro);
    const QString extension = TemplateExtension(sFiltro);
    const QString nuevo = tra(QStringLiteral("Nuevo")) + QStringLiteral("...");

    QStringList items;
    if (Modo == tMenuPlantilla::mmGuardar)
        items << nuevo << QStringLiteral("-");
    int listed = 0;
    for (const QString& file : calls.listFiles ? calls.listFiles(sFiltro) : QStringList()) {
        if (!IsPlainFileName(file))
            continue;
        items << QFileInfo(file).completeBaseName();
        ++listed;
    }

    QString name;
    bool isNew = false;
    if (Modo == tMenuPlantilla::mmGuardar && listed == 0) {
        isNew = true;
    } else {
        const int chosen = calls.choose ? calls.choose(items) : 0;
        if (chosen < 1 || chosen > items.size() || items.at(chosen - 1) == u"-")
            return {};
        isNew = Modo == tMenuPlantilla::mmGuardar && chosen == 1;
        if (!isNew)
            name = items.at(chosen - 1);
    }
    if (isNew) {
        if (!calls.askName)
            return {};
        const std::optional<QString> typed =
            calls.askName(tra(QStringLiteral("Nuevo")) + u' ' + sTipoPlantilla, tra(QStringLiteral("Nombre")),
                          ProposedTemplateName(folder, extension));
        if (!typed)
            return {};
        name = CleanFileName(typed->trimmed(), QChar()).trimmed();
    }
    // Names come from the folder listing or from the user: each must stay in the folder.
    if (name.isEmpty() || !IsPlainFileName(name + extension))
        return {};
    const QString path = folder + name + extension;

    const bool exists = calls.fileExists && calls.fileExists(path);
    const auto fill = [](QString text, const QString& a, const QString& b) {
        const int first = text.indexOf(QStringLiteral("%s"));
        if (first >= 0)
            text.replace(first, 2, a);
        const int second = text.indexOf(QStringLiteral("%s"));
        if (second >= 0)
            text.replace(second, 2, b);
        return text;
    };
    const auto str = [&calls](int n, const QString& def) { return calls.str ? calls.str(n, def) : def; };
    const QString kind = sTipoPlantilla.toUpper();
    // The question before overwriting or deleting a file that exists: "Sí" goes on.
    const auto confirmed = [&](const QString& titleWord, int textKey, const QString& text, int buttonsKey,
                               const QString& buttons) {
        const int answer = calls.confirm ? calls.confirm(tra(titleWord) + u' ' + kind,
                                                         fill(str(textKey, text), kind, name.toUpper()),
                                                         str(buttonsKey, buttons))
                                         : 0;
        return answer == 1;
    };
    if (Modo == tMenuPlantilla::mmGuardar && exists
        && !confirmed(QStringLiteral("Sobrescribir"), 153,
                      QStringLiteral("Se va a proceder a sobreescribir el fichero de %s que ya existente con el nombre "
                                     "\"%s\". ¿Confirma la operación?"),
                      154, QStringLiteral("Sí=Sobreescribe el fichero ya existente.|No=Cancela la operación de guardar.|")))
        return {};
    if (Modo == tMenuPlantilla::mmEliminar && exists
        && !confirmed(QStringLiteral("Eliminar"), 498,
                      QStringLiteral("Se va a proceder a eliminar el fichero de %s que ya existente con el nombre "
                                     "\"%s\". ¿Confirma la operación?"),
                      499, QStringLiteral("Sí=Elimina el fichero.|No=Cancela la operación de Eliminar.|")))
        return {};
    return path;
}

// ---- CSV export ----

QString CsvRow(const QStringList& cells)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString& cell : cells)
        quoted << CsvCell(cell);
    return quoted.join(u',');
}

QString ProposedCsvFile(const QString& lastCsvFile, const QString& dataRoot, const QString& fn)
{
    QString folder = lastCsvFile.trimmed().isEmpty() ? dataRoot : QFileInfo(Slashed(lastCsvFile)).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QFileInfo(Slashed(fn)).completeBaseName() + QStringLiteral(".CSV");
}

void WriteCsvFile(const QString& path, const QString& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(UnicodeToAnsi(content)) < 0 || !file.commit())
        throw AppError(QStringLiteral("E2207ucm: No se puede escribir el fichero ") + path + u' ' + file.errorString());
}

// ---- The closed-diet stamp ----

bool MarcarDietaCerrada(RecordFacade& facade, const QString& dietFilePath, TDateTime dietClosingDate, TDateTime now)
{
    if (dietClosingDate == 0 || dietFilePath.trimmed().isEmpty())
        return false;
    const QString fileName = QFileInfo(Slashed(dietFilePath)).fileName();
    const int us = fileName.indexOf(u'_');
    if (us <= 0)
        return false;
    const QString patientId = fileName.left(us);
    bool numeric = false;
    patientId.toLongLong(&numeric);
    if (!numeric)
        return false;
    const QString ids = facade.GetList(13000000, 13999999, QStringLiteral("<124>Ref:") + patientId + QStringLiteral("<124>"),
                                       QString(), QString());
    for (const QString& id : ids.split(u'|', Qt::SkipEmptyParts)) {
        QString reg = facade.GetReg(id);
        if (!reg.contains(fileName, Qt::CaseInsensitive))
            continue;
        if (GetRegFloat(reg, QStringLiteral("FechaDeCierre")) != 0)
            return false;
        SetRegDate(reg, QStringLiteral("FechaDeCierre"), now);
        facade.PostReg(id, reg);
        return true;
    }
    return false;
}

QString EncriptaLocal_ProcedenteDe_SDS_dat(const QString& Texto, bool Desencripta)
{
    return ScrambleLinkText(Texto, Desencripta ? 1 : 0);
}
