#include "diet/DietWindowRules.h"

#include "core/DateText.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace DietWindow {

namespace {

QString tr(const TraFn& tra, const QString& s)
{
    return tra ? tra(s) : s;
}

QString fileNameOf(QString path)
{
    path.replace(u'\\', u'/');
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

GuardStep ModoReadOnly_Verifica(const GuardInput& in)
{
    if (in.FechaDeCierre > 0)
        return GuardStep::Closed;
    if (!in.ModoReadOnly)
        return GuardStep::Proceed;
    // Leaving read-only mode must never put an empty working bank under the
    // diet's own rows: without the bank file the diet stays read-only.
    if (in.bancoActualAge < 0)
        return GuardStep::BankMissing;
    if (in.dietBankFile.compare(fileNameOf(in.BancoActual), Qt::CaseInsensitive) == 0
        && in.bancoActualAge == in.dietBankAge)
        return GuardStep::Reconnect;
    return GuardStep::Ask;
}

QString ClosedDietMessage(TDateTime FechaDeCierre, const TraFn& tra)
{
    return tr(tra, QStringLiteral("Esta dieta se cerró el día ")) + FormatDateTime(Regional::ShortDateFormat, FechaDeCierre)
           + tr(tra, QStringLiteral(" a las ")) + FormatDateTime(Regional::ShortTimeFormat, FechaDeCierre)
           + tr(tra, QStringLiteral(" y no puede ser modificada."));
}

std::vector<BankMenuItem> BankMenu(const BankMenuState& s)
{
    const bool typeSaving = !s.ModoNefroEdit && !s.EsBancoFitness;
    return {
        {QStringLiteral("Elegir BDA..."), QStringLiteral("DatosBanco+Pera_ID+Fade+_Elegir"), !s.closed,
         BankMenuAction::ChooseBank},
        {QStringLiteral("Editar BDA Actual..."), QStringLiteral("DatosBanco+Pera_ID+Fade+_Llave_der"),
         s.privileged && !s.EsPlantilla, BankMenuAction::EditBank},
        {QStringLiteral("-"), {}, true, BankMenuAction::None},
        {QStringLiteral("Cargar una Plantilla..."), QStringLiteral("Plantilla+Fade+_Elegir"),
         !s.EsBancoFitness && !s.closed, BankMenuAction::LoadType},
        {QStringLiteral("-"), {}, true, BankMenuAction::None},
        {QStringLiteral("Guardar Menú actual como Plantilla..."), QStringLiteral("Plantilla+Fade+_Guardar"),
         typeSaving, BankMenuAction::SaveType},
        {QStringLiteral("Eliminar una Plantilla del BDA..."), QStringLiteral("Plantilla+Fade+_Eliminar"), typeSaving,
         BankMenuAction::DeleteType},
    };
}

std::vector<BankChoice> BankChoices(const QStringList& files, const QString& connectedPath)
{
    const QString connected = QFileInfo(fileNameOf(connectedPath)).completeBaseName();
    QStringList names;
    for (const QString& f : files) {
        if (!f.endsWith(QStringLiteral(".VM11B"), Qt::CaseInsensitive))
            continue;
        const QString name = f.left(f.size() - 6);
        static const QStringList hidden{QStringLiteral("base80"), QStringLiteral("base81"), QStringLiteral("base82"),
                                        QStringLiteral("base83")};
        if (!hidden.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    std::vector<BankChoice> r;
    for (const QString& n : names)
        r.push_back({n, n.compare(connected, Qt::CaseInsensitive) != 0});
    return r;
}

QString Caption(const CaptionInput& in, const TraFn& tra)
{
    QString c;
    if (!in.mdiChild) {
        const QStringList parts = in.programVersion.split(u'.');
        c = QStringLiteral("Velmora 8 (") + tr(tra, QStringLiteral("Versión")) + u' '
            + (parts.size() > 3 ? parts[3] : QString()) + QStringLiteral(") - ");
    }
    if (!in.moduleExists)
        return c;
    c += tr(tra, QStringLiteral("Fichero")) + QStringLiteral(": ") + fileNameOf(in.FullFilePath).toUpper()
         + QStringLiteral(" - ") + tr(tra, QStringLiteral("Banco")) + QStringLiteral(": ")
         + fileNameOf(in.BancoActual).toUpper();
    if (in.ModoReadOnly)
        c += QStringLiteral(" - ") + tr(tra, QStringLiteral("SOLO LECTURA"));
    if (in.FechaDeCierre > 0)
        c += QStringLiteral(" - ") + tr(tra, QStringLiteral("CERRADA"));
    if (in.debugOption && in.ModoNefroEdit)
        c += QStringLiteral(" - [ModoNefroEdit]");
    return c;
}

ButtonTag ActivaBoton(int tag, bool active, bool ForzarRepintado, bool ForzarArriba)
{
    ButtonTag r{tag, false};
    if (r.tag > 0) {
        if (!ForzarArriba)
            return r;
        r.tag = 0;
        r.repaint = true;
    }
    const int wanted = active ? 0 : -1;
    if (r.tag != wanted) {
        r.tag = wanted;
        r.repaint = true;
    } else if (ForzarRepintado) {
        r.repaint = true;
    }
    return r;
}

Layout ReadLayout(const ini::IniFile& ini, int designBottomHeight, int designRightWidth)
{
    Layout l;
    const QString& s = IniSection;
    l.ModoVertical = ini.ReadBool(s, QStringLiteral("ModoVerticalVM"), false);
    l.ContraidoComidas = ini.ReadBool(s, QStringLiteral("ContraidoComidas"), false);
    l.MostrarPastelesEnDias = ini.ReadBool(s, QStringLiteral("MostrarPastelesEnDias"), true);
    l.PnlAbajoVisible = ini.ReadBool(s, QStringLiteral("PnlAbajo.Visible"), true);
    l.PnlAbajoHeight = ini.ReadInteger(s, QStringLiteral("PnlAbajo.Height"), designBottomHeight);
    l.PnlDerechaVisible = ini.ReadBool(s, QStringLiteral("PnlDerecha.Visible"), true);
    l.PnlDerechaWidth = ini.ReadInteger(s, QStringLiteral("PnlDerecha.Width"), designRightWidth);
    l.FlaPremisasTotalesVisible = ini.ReadBool(s, QStringLiteral("FlaPremisasTotales.Visible"), true);
    const QString last = QStringLiteral("Last");
    l.ActBloquearCondiciones = ini.ReadBool(last, QStringLiteral("ActBloquearCondiciones"), false);
    l.ActBloquearExclusiones = ini.ReadBool(last, QStringLiteral("ActBloquearExclusiones"), false);
    for (int i = 0; i < 4; ++i)
        l.LastSize[i] = ini.ReadInteger(last, QStringLiteral("Size%1").arg(i), 8);
    return l;
}

void WriteLayout(ini::IniFile& ini, const Layout& l)
{
    const QString& s = IniSection;
    ini.WriteBool(s, QStringLiteral("ModoVerticalVM"), l.ModoVertical);
    ini.WriteBool(s, QStringLiteral("ContraidoComidas"), l.ContraidoComidas);
    ini.WriteBool(s, QStringLiteral("MostrarPastelesEnDias"), l.MostrarPastelesEnDias);
    const QString last = QStringLiteral("Last");
    ini.WriteBool(last, QStringLiteral("ActBloquearCondiciones"), l.ActBloquearCondiciones);
    ini.WriteBool(last, QStringLiteral("ActBloquearExclusiones"), l.ActBloquearExclusiones);
    for (int i = 0; i < 4; ++i)
        ini.WriteInteger(last, QStringLiteral("Size%1").arg(i), l.LastSize[i]);
    ini.WriteBool(s, QStringLiteral("PnlAbajo.Visible"), l.PnlAbajoVisible);
    ini.WriteInteger(s, QStringLiteral("PnlAbajo.Height"), l.PnlAbajoHeight);
    ini.WriteBool(s, QStringLiteral("PnlDerecha.Visible"), l.PnlDerechaVisible);
    ini.WriteInteger(s, QStringLiteral("PnlDerecha.Width"), l.PnlDerechaWidth);
    ini.WriteBool(s, QStringLiteral("FlaPremisasTotales.Visible"), l.FlaPremisasTotalesVisible);
}

int TargetOffset(int current, int first, int size, int view)
{
    int target = current;
    if (first + size + current > view)
        target = view - (first + size);
    if (first + current < 0)
        target = -first; // the cell's start wins over its end
    return target;
}

std::vector<double> ScrollSteps(double current, double target)
{
    std::vector<double> steps;
    if (current == target)
        return steps;
    double p = current;
    for (int i = 0; i < 7; ++i) {
        p = (p + target) / 2;
        steps.push_back(p);
    }
    steps.push_back(target);
    return steps;
}

ScreenCell CellFor(int day, int meal, int nDias, int nComidas, bool ModoVertical)
{
    ScreenCell c;
    c.day = std::clamp(day, 0, std::max(0, nDias - 1));
    c.meal = std::clamp(meal, 0, std::max(0, nComidas - 1));
    if (ModoVertical) {
        c.column = c.meal;
        c.row = c.day;
    } else {
        c.column = c.day;
        c.row = c.meal;
    }
    return c;
}

int VistaInferiorMostrable(int choice, const QList<LowerView>& views)
{
    if (choice < 1 || choice > 4)
        choice = 1;
    if (choice <= views.size() && views[choice - 1].available)
        return choice;
    for (int i = 0; i < views.size(); ++i)
        if (views[i].available)
            return i + 1;
    return 0;
}

} // namespace DietWindow
