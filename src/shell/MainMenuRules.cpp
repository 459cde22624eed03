#include "shell/MainMenuRules.h"

#include "core/Files.h"
#include "core/Identifiers.h"
#include "core/RecordText.h"
#include "shell/ModuleHooks.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

QString Flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

bool EndsWithCi(const QString& s, const QString& ext)
{
    return s.endsWith(ext, Qt::CaseInsensitive);
}

QString WithoutExtension(const QString& name)
{
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

} // namespace

MenuPressPlan PlanMenuPress(const MenuPressState& state)
{
    MenuPressPlan plan;
    if (state.tag == -1)
        return plan;
    if (state.button != MenuButton::Agenda && state.menuOpenedBySameButton && state.pressClosedMenu) {
        plan.start = MenuPressStart::CloseMenu;
        return plan;
    }
    plan.start = MenuPressStart::Proceed;
    plan.hidePatientBar = state.button != MenuButton::Pacientes && state.patientBarVisible;
    plan.askSaveDiet = true;
    plan.closeDietWindow = state.button != MenuButton::Informes;
    return plan;
}

SaveBeforeLeavingOutcome GuardarDietaActualOutcome(bool dietWindowActive, bool dietModified, bool cerrarVentanaDieta,
                                                   const std::function<int()>& ask,
                                                   const std::function<bool()>& saveAndStillModified)
{
    SaveBeforeLeavingOutcome out;
    if (!dietWindowActive)
        return out;
    if (dietModified) {
        switch (ask()) {
        case 1:
            out.cancelled = saveAndStillModified();
            break;
        case 2:
            break;
        default:
            out.cancelled = true;
            break;
        }
    }
    out.closeDietWindow = cerrarVentanaDieta && !out.cancelled;
    return out;
}

namespace {

// The actions of the diet menu's items, in their order.
constexpr GuardedAction VelmoraActions[] = {GuardedAction::Diet, GuardedAction::Diet, GuardedAction::BankEditor,
                                            GuardedAction::BankEditor};

} // namespace

MenuLists VelmoraMenu(bool privilegeP, bool privilegeA)
{
    return VelmoraMenu([privilegeP, privilegeA](const QString& p) {
        return (p == QStringLiteral("P") && privilegeP) || (p == QStringLiteral("A") && privilegeA);
    });
}

MenuLists VelmoraMenu(const PrivilegeTest& hasPrivilege)
{
    QStringList enables;
    for (GuardedAction action : VelmoraActions)
        enables << Flag(MayDo(hasPrivilege, action));
    return {QStringLiteral("Crear Dieta...|Buscar Dieta...|Personalizar BDA|Banco de Interacciones..."),
            QStringLiteral("Añadir|Lupa|Personalizar BDA+Pera_ID|Lupa"), enables.join(u'|')};
}

QString VelmoraHints(const PrivilegeTest& hasPrivilege)
{
    QStringList hints;
    for (GuardedAction action : VelmoraActions)
        hints << RefusalReason(hasPrivilege, action);
    return hints.join(u'|').remove(QRegularExpression(QStringLiteral("\\|+$")));
}

MenuLists InformesMenu(const QStringList& savedReports)
{
    QStringList items = savedReports;
    items << QStringLiteral("-") << QStringLiteral("Personalizar Informes...");
    QString icons;
    for (qsizetype i = 0; i <= savedReports.size(); ++i)
        icons += QStringLiteral("Informes|");
    icons += QStringLiteral("Informes+Fade+_Llave");
    QStringList enables;
    for (qsizetype i = 0; i < items.size(); ++i)
        enables << QStringLiteral("T");
    return {items.join(u'|'), icons, enables.join(u'|')};
}

MenuLists CrearDietaMenu(bool patientLoaded)
{
    return {QStringLiteral("Paciente Actual|Paciente Nuevo|Carpeta"), QStringLiteral("Pacientes|NuevoPaciente|Carpeta"),
            Flag(patientLoaded) + QStringLiteral("|T|T")};
}

MenuLists BuscarDietaMenu(bool patientLoaded, bool folderHasFiles)
{
    return {QStringLiteral("Paciente Actual|Carpeta"), QStringLiteral("Pacientes|Carpeta"),
            Flag(patientLoaded) + u'|' + Flag(folderHasFiles)};
}

namespace {

// The actions of the utilities menu's items, in their order; none for
// "Configurar", "Sincronizar Datos" (its own rule) and "Idioma...".
const std::optional<GuardedAction> UtilidadesActions[] = {
    std::nullopt,
    GuardedAction::Contacts,
    GuardedAction::CashBook,
    GuardedAction::UserActivity,
    GuardedAction::Statistics,
    GuardedAction::PatientPhotos,
    GuardedAction::UpdateCheck,
    std::nullopt,
    GuardedAction::HomeMeasurements,
    std::nullopt,
};

} // namespace

MenuLists UtilidadesMenu(const UtilidadesContext& c)
{
    auto may = [&c](int item) {
        const std::optional<GuardedAction> action = UtilidadesActions[item - 1];
        return !action || MayDo(c.hasPrivilege, *action);
    };
    QStringList enables{Flag(true),
                        Flag(may(2)),
                        Flag(may(3)),
                        Flag(may(4)),
                        Flag(may(5)),
                        Flag(c.consultingRoom == 0 && may(6)),
                        Flag(may(7) && !c.serverCopy),
                        Flag(c.syncEnabled),
                        Flag(may(9)),
                        Flag(c.languages > 1)};
    return {QStringLiteral("Configurar|Gestión de Contactos|Gestión de Caja|Gestión de Actividad de Usuarios|"
                           "Estadísticas|Corvista|Buscar Actualizaciones|Sincronizar Datos|Ferlune|Idioma..."),
            QStringLiteral("Configurar|Gestión de Contactos|Gestión de Caja|Notas_SI+Paciente_ID|Estadísticas|"
                           "Corvista|Actualizaciones|Sincronizar|Ferlune|Idiomas"),
            enables.join(u'|')};
}

std::optional<GuardedAction> UtilidadesItemAction(UtilidadesItem item)
{
    const int at = int(item) - 1;
    if (at < 0 || at >= int(std::size(UtilidadesActions)))
        return std::nullopt;
    return UtilidadesActions[at];
}

QString UtilidadesHints(const UtilidadesContext& c)
{
    QStringList hints;
    for (const std::optional<GuardedAction>& action : UtilidadesActions)
        hints << (action ? RefusalReason(c.hasPrivilege, *action) : QString());
    if (!c.syncEnabled)
        hints[int(UtilidadesItem::Sincronizar) - 1] = c.syncMissing;
    return hints.join(u'|').remove(QRegularExpression(QStringLiteral("\\|+$")));
}

MenuLists IdiomaMenu(const QStringList& dictionaryFiles, const QString& current)
{
    QStringList items, enables, icons;
    const QString ext = QStringLiteral(".Traslate_Q11");
    for (QString name : dictionaryFiles) {
        if (EndsWithCi(name, ext))
            name.chop(ext.size());
        items << name;
        icons << QStringLiteral("Idiomas");
        enables << Flag(name.compare(current, Qt::CaseInsensitive) != 0);
    }
    return {items.join(u'|'), icons.join(u'|'), enables.join(u'|')};
}

QList<SupportItem> SoporteMenu()
{
    return {
        {QStringLiteral("Llame al teléfono"), QStringLiteral("Telefono"), {}},
        {QStringLiteral("Hacer consulta por WhatsApp"), QStringLiteral("WhatsApp"), {}},
        {QStringLiteral("Hacer consulta por Email"), QStringLiteral("Email"), {}},
        {QStringLiteral("Ver la Guia Rápida"), QStringLiteral("Manual"), QStringLiteral("F1")},
        {QStringLiteral("Ver Novedades"), QStringLiteral("Novedades"), {}},
        {QStringLiteral("Ver el Blog de Velmora"), QStringLiteral("Blog"), {}},
        {QStringLiteral("Ver el canal de Facebook"), QStringLiteral("Facebook"), {}},
        {QStringLiteral("Ver el canal de YouTube"), QStringLiteral("YouTube"), {}},
        {QStringLiteral("Ver el canal de Instagram"), QStringLiteral("Instagram"), {}},
        {QStringLiteral("Ver el canal de Telegram"), QStringLiteral("Telegram"), {}},
    };
}

QList<AddMenuItem> AddMenuItems(const AddMenuContext& c)
{
    const bool person = !c.isCompany;
    QList<AddMenuItem> items{
        {1, QStringLiteral("Nuevo Paciente"), QStringLiteral("NuevoPaciente"), true, QStringLiteral("Datos Personales")},
        {91, QStringLiteral("Nueva Empresa"), QStringLiteral("NuevaEmpresa"), true, QStringLiteral("Datos Personales")},
    };
    if (!c.patientLoaded)
        return items;
    const AddMenuItem separator{0, QStringLiteral("-"), {}, true, {}};
    items << separator;
    items << AddMenuItem{51, QStringLiteral("Apunte de Caja"), QStringLiteral("Euro_SI+Paciente_ID"), true, {}};
    items << AddMenuItem{52, QStringLiteral("Cita en la Agenda"), QStringLiteral("Agenda_SI+Paciente_ID"), true, {}};
    items << AddMenuItem{53, QStringLiteral("Fichero Adjunto"), QStringLiteral("Adjuntos_SI+Paciente_ID"), true, {}};
    items << separator;
    items << AddMenuItem{23, QStringLiteral("Control de Peso"), QStringLiteral("Control_De_Peso"), person,
                         QStringLiteral("Control de Peso")};
    if (person)
        items << AddMenuItem{29, QStringLiteral("Calorimetría"), QStringLiteral("Calorimetría"), true,
                             QStringLiteral("Calorimetría")};
    items << AddMenuItem{21, QStringLiteral("Composición Corporal por BIA"), QStringLiteral("Composición Corporal"),
                         person && (c.age < 0 || c.age >= 5), QStringLiteral("Bioimpedancia")};
    items << AddMenuItem{22, QStringLiteral("Composición Corporal por BIA (Manual)"),
                         QStringLiteral("Composición Corporal Manual"), person, QStringLiteral("Bioimpedancia")};
    items << AddMenuItem{32, QStringLiteral("Percentiles Pediátricos (<18 años)"), QStringLiteral("Percentiles Pediátricos"),
                         person && (c.age < 0 || c.age <= 18), QStringLiteral("Percentiles Pediátricos")};
    items << AddMenuItem{24, QStringLiteral("Plan de Objetivos"), QStringLiteral("Plan de Objetivos"), person,
                         QStringLiteral("Plan de Objetivos")};
    items << AddMenuItem{26, QStringLiteral("Antropometría"), QStringLiteral("Perímetros"), person,
                         QStringLiteral("Antropometria")};
    items << AddMenuItem{30, QStringLiteral("Riesgo Cardiovascular"), QStringLiteral("Riesgo"), person,
                         QStringLiteral("Riesgo")};
    items << AddMenuItem{27, QStringLiteral("Plan de Ejercicios"), QStringLiteral("Ejercicio"), person,
                         QStringLiteral("Plan de Ejercicios")};
    items << AddMenuItem{31, QStringLiteral("Valores de Control"), QStringLiteral("Valores de Control"), person,
                         QStringLiteral("Valores de Control")};
    items << AddMenuItem{41, QStringLiteral("Dieta Velmora"), QStringLiteral("Dieta Velmora"), true, {}};
    for (AddMenuItem& item : items) {
        const std::optional<GuardedAction> action = AddMenuItemAction(item.id);
        if (!action)
            continue;
        item.refusal = RefusalReason(c.hasPrivilege, *action);
        if (!item.refusal.isEmpty())
            item.enabled = false;
    }
    return items;
}

std::optional<GuardedAction> AddMenuItemAction(int itemId)
{
    switch (itemId) {
    case 51: return GuardedAction::CashEntry;
    case 41: return GuardedAction::Diet;
    case 21: case 22: case 23: case 24: case 26: case 27: case 29: case 30: case 31: case 32:
        return GuardedAction::ClinicalRecord;
    default: return std::nullopt;
    }
}

QString FirstFreeDietName(const QString& patientId, const QString& dietWord,
                          const std::function<bool(const QString&)>& exists)
{
    for (int n = 1;; ++n) {
        const QString name =
            QStringLiteral("Datos\\") + patientId + u'_' + dietWord + u' ' + QString::number(n) + QStringLiteral(".VM11D");
        if (!exists(name))
            return name;
    }
}

QStringList EarlierDiets(const QStringList& attachedFiles)
{
    QStringList out;
    for (const QString& f : attachedFiles)
        if (EndsWithCi(f, QStringLiteral(".VM11D")) && IsPlainFileName(f))
            out << f;
    return out;
}

int DietCreationChoiceCount(int earlierDiets)
{
    return earlierDiets <= 0 ? 1 : earlierDiets == 1 ? 2 : 3;
}

QString DietCaption(const QString& fileName)
{
    const int us = fileName.indexOf(u'_');
    return WithoutExtension(us < 0 ? fileName : fileName.mid(us + 1));
}

QStringList PatientDietFiles(const QStringList& attachedFiles)
{
    QStringList out;
    for (const QString& f : attachedFiles)
        if ((EndsWithCi(f, QStringLiteral(".VM11D")) || EndsWithCi(f, QStringLiteral(".VM8D"))) && IsPlainFileName(f))
            out << f;
    return out;
}

QStringList FolderDietNames(const QStringList& vm11dFiles, const QStringList& vm8dFiles)
{
    QStringList out;
    QSet<QString> seen;
    for (const QStringList* list : {&vm11dFiles, &vm8dFiles})
        for (const QString& f : *list) {
            const QString name = WithoutExtension(f);
            if (!name.isEmpty() && IsPlainFileName(f) && !seen.contains(name.toUpper())) {
                seen.insert(name.toUpper());
                out << name;
            }
        }
    return out;
}

QString FolderDietFile(const QString& name, const std::function<bool(const QString&)>& usable)
{
    if (!IsPlainFileName(name))
        return {};
    for (const char* ext : {".VM11D", ".VM8D"}) {
        const QString file = QStringLiteral("DietasCarpeta\\") + name + QString::fromLatin1(ext);
        if (usable(file))
            return file;
    }
    return {};
}


QString CsvCell(const QString& value)
{
    QString v = value;
    if (!v.isEmpty() && QStringLiteral("=+-@").contains(v.at(0)))
        v.prepend(u'\'');
    if (v.contains(u'"') || v.contains(u',') || v.contains(u';') || v.contains(u'\n') || v.contains(u'\r')
        || v != value) {
        v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + v + u'"';
    }
    return v;
}

bool CopyDietFile(DataFolderFilesHook& files, const QString& source, const QString& target)
{
    QByteArray bytes;
    if (!files.cargaFicheroBytes(source, bytes) || bytes.isEmpty())
        return false;
    files.grabaFicheroBytes(target, bytes);
    return true;
}

QString AddMenuSectionTitle(int itemId)
{
    if (itemId >= 1 && itemId <= 19)
        return QStringLiteral("TiFichaPaciente");
    switch (itemId) {
    case 21:
    case 22: return QStringLiteral("TitCC1");
    case 23: return QStringLiteral("TiControlDePeso");
    case 24: return QStringLiteral("TiPlanDeObjetivos");
    case 26: return QStringLiteral("TiAntropometria");
    case 27: return QStringLiteral("TiPlanDeEjercicios");
    case 30: return QStringLiteral("TiRiesgo");
    case 31: return QStringLiteral("TiValoresDeControl");
    case 32: return QStringLiteral("TiPercentiles");
    default: return {};
    }
}

QString MainWindowCaption(const CaptionParts& p)
{
    const QStringList version = p.version.split(u'.');
    QString caption = QStringLiteral("Orvane ") + version.value(0) + QStringLiteral("  (rev.") + version.value(3)
        + u')';
    if (p.sessionExists) {
        if (!p.serverCopyHost.isEmpty())
            caption += QStringLiteral("  HOST:") + p.serverCopyHost;
        caption += QStringLiteral(" - ") + p.usuarioWord + QStringLiteral(": ") + p.userName;
        if (p.consultingRoom > 0)
            caption += QStringLiteral(" - ") + p.roomName;
    }
    if (p.showPath)
        caption += QStringLiteral("   ") + p.programFolder;
    return caption;
}

QString GenBtnMenuHint(const QString& lista, int choice, const QString& prefijo)
{
    const QString field = lista.split(u'|').value(choice);
    return prefijo.isEmpty() ? field : prefijo + QStringLiteral(": ") + field;
}

QString SupportChatText(const QString& cliente, const QString& numero)
{
    return QStringLiteral("(Ref:") + cliente + u'/' + numero + QStringLiteral(") Mi consulta es... \r\n");
}

QString SupportEmailHiddenText(const QString& cliente, const QString& version)
{
    return QString(31, u'=') + QStringLiteral("\r\nCliente: ") + cliente + QStringLiteral("   Version: ") + version
        + QStringLiteral("\r\n") + QString(30, u'=') + QStringLiteral("\r\n");
}

QStringList PostStartCommands(const QString& chosen)
{
    static const char* const commands[] = {
        "Importar",       "Corvista",        "Gestión de Con", "Gestión de Caj",         "Estadísticas",
        "DlgPacientes",   "DlgConfigurar",   "Agenda",         "Ultimo Paciente",        "Editar Ultimo Registro",
        "Una Dieta",      "Personalizar BDA", "Crear Dieta",   "Personalizar Informe",   "Personalizar Gráfico",
    };
    QStringList out;
    for (const char* c : commands) {
        const QString name = QString::fromUtf8(c);
        if (chosen.startsWith(name, Qt::CaseInsensitive))
            out << name;
    }
    return out;
}

QString TestCashEntry(const QStringList& patientIds, double now, RandomSource& random)
{
    QString reg;
    if (!patientIds.isEmpty())
        SetRegStr(reg, QStringLiteral("Ref"), patientIds.at(random.between(0, int(patientIds.size()) - 1)));
    SetRegStr(reg, QStringLiteral("Concepto"), QStringLiteral("Concepto del apunte ") + random.text(8));
    const int debe = random.between(0, 9999);
    const int paga = random.between(1, 5) == 1 ? int(std::lround(debe * random.between(50, 100) / 100.0)) : debe;
    SetRegFloat(reg, QStringLiteral("Debe"), debe / 100.0);
    SetRegFloat(reg, QStringLiteral("Paga"), paga / 100.0);
    SetRegDate(reg, QStringLiteral("Fecha"), now - 1 - random.real() * 1000);
    return reg;
}
