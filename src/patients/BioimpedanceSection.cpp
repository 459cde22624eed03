#include "patients/BioimpedanceSection.h"

#include "core/ColourGeometry.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/canvas/Canvas.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace Bioimpedancia {

namespace {

QString t(const Tra& tra, const QString& s)
{
    return tra ? tra(s) : s;
}

const QString kOtros = QStringLiteral("Otros");
const QString kOtrosSegmental = QStringLiteral("Otros Segmental");

// The model menu's entries: text, offered for a reading, offered for manual entry.
struct MenuModel
{
    const char* text;
    bool reading;
    bool manual;
};
const MenuModel kMenuModels[] = {
    {"Tanita SC-240MA", true, true},        {"Tanita DC-240MA", true, true},
    {"Tanita TBF-300/410", true, true},     {"Tanita BF-350", true, true},
    {"Tanita BC-420/SC-330", true, true},   {"Tanita BC-418", true, true},
    {"Otros", false, true},                 {"Otros Segmental", false, true},
    {"Tanita DC-360/DC430MA", true, false}, {"Tanita MC-180", true, false},
    {"Tanita MC-580", true, false},         {"Tanita MC-580 wifi", true, false},
    {"Tanita MC-780MA", true, false},       {"Tanita MC-780MA wifi", true, false},
    {"Tanita MC-980MA", true, false},       {"IB570", true, false},
    {"IB370", true, false},                 {"IB230", true, false},
    {"Tanita DC-13C", true, false},
};

// The segment rows of the segmental models, in their order.
const char* const kSegmentItems[] = {"RLimp", "LLimp", "RAimp", "LAimp", "RLbfp", "RLfat", "RLffm", "RLpmm",
                                     "lLbfp", "lLfat", "lLffm", "lLpmm", "Rabfp", "Rafat", "Raffm", "Rapmm",
                                     "Labfp", "Lafat", "Laffm", "Lapmm", "TRbfp", "tRfat", "trffm", "tRpmm"};

const tCamposTanita* EntryOfItem(const std::vector<tCamposTanita>& catalogue, const QString& item)
{
    for (const tCamposTanita& e : catalogue)
        if (e.CampoOrvane.compare(item, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// A key/value line closed with its check pair: "CS" and the exclusive or of
// every byte before it, in two hexadecimal digits.
QString WithCheck(const QString& body)
{
    const QByteArray bytes = body.toLatin1();
    int x = 0;
    for (char c : bytes)
        x ^= static_cast<unsigned char>(c);
    return body + QStringLiteral("CS,") + QStringLiteral("%1").arg(x, 2, 16, QLatin1Char('0')).toUpper();
}

const QString kHeader = QStringLiteral("{0,16,~0,1,~1,1,~2,1,");

QString WholeBodyLine(const char* model)
{
    return WithCheck(kHeader + QStringLiteral("MO,\"%1\",ID,\"0000000000000001\",St,0,Da,\"18/12/2026\",TI,\"10:00\",Bt,0,"
                                              "GE,1,AG,54,Hm,178.0,Pt,1.0,Wk,103.5,FW,18.1,fW,18.7,MW,84.8,mW,80.7,sW,0,"
                                              "bW,4.1,wW,50.9,ww,49.2,MI,32.7,Sw,69.7,OV,48.5,IF,11,rB,2488,rJ,16,rA,39,"
                                              "ZF,490.6,")
                                   .arg(QLatin1String(model)));
}

QString SegmentalLine(const char* model)
{
    return WithCheck(
        kHeader
        + QStringLiteral(
              "MO,\"%1\",ID,\"0000000000000001\",St,0,Da,\"18/12/2026\",TI,\"10:00\",Bt,0,GE,1,AG,54,Hm,178.0,Pt,1.0,"
              "Wk,80.5,FW,20.1,fW,16.2,MW,64.3,mW,61.1,sW,0,bW,3.2,MI,25.4,Sw,69.7,OV,15.4,IF,8,rB,1760,rA,41,"
              "FR,18.2,fR,2.4,MR,10.8,mR,10.2,FL,18.6,fL,2.5,ML,10.9,mL,10.3,Fr,16.1,fr,0.7,Mr,3.6,mr,3.4,"
              "Fl,16.9,fl,0.7,Ml,3.5,ml,3.3,FT,22.4,fT,9.9,MT,35.5,mT,33.9,"
              "aR,268.1,cR,-12.4,RR,235.3,XR,-27.0,LR,221.4,QR,-20.9,aL,270.3,cL,-12.8,RL,238.9,XL,-27.6,LL,224.7,"
              "QL,-21.2,ar,342.5,cr,-15.0,Rr,300.2,Xr,-33.6,Lr,283.0,Qr,-26.5,al,345.9,cl,-15.3,Rl,304.8,Xl,-34.0,"
              "Ll,287.1,Ql,-26.8,ZF,495.3,")
              .arg(QLatin1String(model)));
}

QString InBodyLine(bool withId)
{
    QStringList f;
    for (int i = 0; i < 488; ++i)
        f << QStringLiteral("0");
    f[0] = withId ? QStringLiteral("$2d0") : QStringLiteral("$20");
    f[1] = withId ? QStringLiteral("12002008") : QString();
    f[2] = QStringLiteral("M");
    f[3] = QStringLiteral("179.0");
    f[4] = QStringLiteral("54");
    f[5] = QStringLiteral("80.5");
    const std::pair<int, const char*> values[] = {
        {13, "27.1"},  {14, "16.3"},  {15, "11.7"},  {16, "4.02"},  {17, "16.1"},  {18, "43.4"},  {19, "64.4"},
        {20, "35.6"},  {21, "60.2"},  {22, "25.1"},  {24, "0.89"},  {25, "3.30"},  {26, "38.8"},  {27, "1761"},
        {36, "7"},     {103, "3.5"},  {104, "3.4"},  {105, "28.9"}, {106, "9.8"},  {107, "9.7"},  {108, "1.0"},
        {109, "1.0"},  {110, "8.1"},  {111, "2.5"},  {112, "2.5"},  {204, "-3.2"}, {205, "-3.2"}, {206, "0.0"},
        {207, "78"},   {308, "115"},  {358, "310.2"}, {359, "315.9"}, {361, "280.4"}, {362, "279.0"}};
    for (const auto& [n, v] : values)
        f[n] = QString::fromLatin1(v);
    f[487] = QStringLiteral("$3");
    return f.join(u'|');
}

Row DateRow(const QString& reg, const Tra& tra)
{
    return {t(tra, QStringLiteral("Fecha")), QStringLiteral("Fecha"), ControlValuesGrid::TipoFechaHora,
            ControlValuesGrid::DateText(GetRegFloat(reg, QStringLiteral("Fecha"))), QStringLiteral("dd/mm/aa hh:mm")};
}

// A stored number in either decimal form.
bool ReadStored(const QString& text, double& value)
{
    value = StrToFloatAny(text.trimmed(), std::numeric_limits<double>::quiet_NaN());
    return !std::isnan(value);
}

} // namespace

QStringList ModelMenu(bool manual, const Tra& tra)
{
    QStringList items;
    for (const MenuModel& m : kMenuModels) {
        if (manual ? !m.manual : !m.reading)
            continue;
        const QString text = QString::fromLatin1(m.text);
        items << (text == kOtros || text == kOtrosSegmental ? t(tra, text) : text);
    }
    return items;
}

ModelChoice ChoiceOfMenuText(const QString& chosen, bool manual, const Tra& tra)
{
    ModelChoice c;
    c.StrTipoTanita = chosen;
    if (!manual)
        return c;
    if (chosen == t(tra, kOtros)) {
        c.StrTipoTanita = QStringLiteral("240");
    } else if (chosen == t(tra, kOtrosSegmental)) {
        c.StrTipoTanita = QStringLiteral("418");
        c.EsOtrosSegmental = true;
    }
    return c;
}

tTipoTanita ModelOfText(const QString& s, tTipoTanita keep)
{
    tTipoTanita tt = keep;
    const auto has = [&s](const char* text) { return s.contains(QLatin1String(text)); };
    if (has("300"))
        tt = ttTBF300_410;
    if (has("350"))
        tt = ttBF350;
    if (has("418"))
        tt = ttBC418;
    if (has("420") || has("330"))
        tt = ttBC420_SC330;
    if (has("180"))
        tt = ttMC190;
    if (has("SC-240"))
        tt = ttSC240;
    if (has("DC-240"))
        tt = ttDC240;
    if (has("980"))
        tt = ttMC980;
    if (s.contains(QLatin1String("980 PLATA"), Qt::CaseInsensitive))
        tt = ttMC980plataforma;
    if (has("780"))
        tt = has("wifi") ? ttMC780wifi : ttMC780;
    if (has("580"))
        tt = has("wifi") ? ttMC580wifi : ttMC580;
    if (has("570"))
        tt = ttIB570;
    if (has("370"))
        tt = ttIB370;
    if (has("230"))
        tt = ttIB230;
    if (has("360"))
        tt = ttDC360_DC430MA;
    if (has("13C"))
        tt = ttDC13C;
    return tt;
}

int IndiceMuscularDeEstado(const QString& estado)
{
    if (estado.isEmpty())
        return 0;
    int indice = 0;
    if (QStringLiteral("147").contains(estado))
        indice = 4;
    if (QStringLiteral("258").contains(estado))
        indice = 12;
    if (QStringLiteral("369").contains(estado))
        indice = 20;
    return indice;
}

bool AlturaParaLaFicha(const QString& alturaRegistro, const QString& alturaFicha)
{
    const double altura = StrToFloatAny(alturaRegistro, 0);
    return altura >= 100 && altura <= 230 && alturaRegistro != alturaFicha;
}

QString GetTanitaVirtual(tTipoTanita tt)
{
    switch (tt) {
    case ttTBF300_410: return QStringLiteral("2,2,179,86.9,504,24.0,20.9,66.0,48.3\r\n");
    case ttBF350: return QStringLiteral("0,2,00179,086.9,504,24.0,20.9,66.0,48.3,32,27.1,8135");
    case ttBC418:
        return QStringLiteral("\"18/12/2026\",\"10:00\",0,1,179.0,086.9,024.0,020.9,066.0,048.3,032,027.1,08135,504.0,"
                              "250.0,251.0,300.0,301.0,20.0,02.4,09.6,09.1,20.3,02.4,09.5,09.0,22.0,01.0,03.6,03.4,"
                              "22.5,01.0,03.5,03.3,26.0,14.1,39.8,37.9,009");
    case ttBC420_SC330: return WholeBodyLine("SC-330");
    case ttSC240: return WholeBodyLine("SC-240");
    case ttDC360_DC430MA: return WholeBodyLine("DC-360");
    case ttDC240:
        return QStringLiteral("{0,16,~0,1,~1,1,~2,1,MO,\"DC-240\",SN,\"00000001\",Bt,0,GE,1,AG,54,Hm,178,Pt,1.0,Wk,103.5,"
                              "FW,18.1,fW,18.7,MW,84.8,mW,80.7,sW,22,bW,4.1,wW,50.9,ww,49.2,MI,32.7,Sw,69.7,OV,48.5,"
                              "IF,11,rb,10410,rB,2488,rJ,16,rA,39,UF,490.6,VF,-36.6,RF,392.0,XF,-68.8,CS,5B");
    case ttMC190: return SegmentalLine("MC-180");
    case ttMC980:
    case ttMC980plataforma: return SegmentalLine("MC-980");
    case ttMC780: return SegmentalLine("MC-780");
    case ttMC580: return SegmentalLine("MC-580");
    case ttDC13C:
        return WithCheck(kHeader
                         + QStringLiteral("MO,\"DC-13C\",ID,\"0000000000000001\",St,0,Bt,0,GE,1,AG,54,Hm,178.0,Pt,1.0,"
                                          "Wk,80.5,FW,20.1,fW,16.2,MW,64.3,mW,61.1,bW,3.2,MI,25.4,rB,1760,"
                                          "UA,612.4,VA,-51.2,RA,598.7,XA,-60.3,"));
    case ttIB570:
    case ttIB370: return InBodyLine(true);
    case ttIB230: return InBodyLine(false);
    default: return {};
    }
}

QList<Row> FilasDeRegistro(const QString& reg, const std::vector<tCamposTanita>& catalogue, const Tra& tra)
{
    QList<Row> rows{DateRow(reg, tra)};
    for (const tCamposTanita& e : catalogue) {
        if (e.CampoOrvane.isEmpty())
            continue;
        const QString stored = GetRegStr(reg, e.CampoOrvane);
        double v = 0;
        if (stored.isEmpty() || !ReadStored(stored, v) || v == 0)
            continue;
        rows.append({t(tra, e.TextoOrvane), e.CampoOrvane, ControlValuesGrid::TipoDecimal, FormatFloat(e.Formato, v),
                     e.Unidad.isEmpty() ? QString() : t(tra, e.Unidad)});
    }
    return rows;
}

QList<Row> FilasManuales(const QString& reg, const QString& strTipoTanita, bool esOtrosSegmental,
                         const std::vector<tCamposTanita>& catalogue, const Tra& tra)
{
    const bool wholeBody = strTipoTanita.contains(QLatin1String("240")) || strTipoTanita.contains(QLatin1String("330"))
                           || strTipoTanita.contains(QLatin1String("420"));
    const bool segmental = strTipoTanita.contains(QLatin1String("418"));
    const bool so = esOtrosSegmental;
    const QString F = ControlValuesGrid::TipoDecimal;
    const QString I = ControlValuesGrid::TipoEntero;
    QList<Row> rows{DateRow(reg, tra)};
    const auto add = [&](bool shown, const QString& caption, const char* item, const QString& type, const QString& unit) {
        if (shown)
            rows.append({caption, QString::fromLatin1(item), type, GetRegStr(reg, QString::fromLatin1(item)), unit});
    };
    const auto c = [&tra](const char* text) { return t(tra, QString::fromUtf8(text)); };
    const tCamposTanita* muscle = EntryOfItem(catalogue, QStringLiteral("MasaMuscular"));
    add(true, c("Altura"), "Altura", I, QStringLiteral("cm"));
    add(true, c("Peso"), "Peso", F, QStringLiteral("kg"));
    add(true, c("Tipo Cuerpo"), "TipoCuerpo", I, QStringLiteral("0=Normal, 2=Atletico"));
    add(true, c("Masa Grasa"), "MG", F, QStringLiteral("kg"));
    add(true, c("% Masa Grasa"), "PorFAT", F, QStringLiteral("%"));
    add(true, c("Masa Libre de Grasa"), "MLG", F, QStringLiteral("kg"));
    add(true, c("% Masa Libre de Grasa"), "MLGRatio", F, QStringLiteral("%"));
    add(true, c("Agua Total"), "ACT", F, QStringLiteral("kg"));
    add(true, c("% Agua Total"), "ACTratio", F, QStringLiteral("%"));
    add(wholeBody || so, c("Mineral Óseo"), "MasaOsea", F, QStringLiteral("kg"));
    add(true, c("Metabolismo Basal"), "MB", I, QStringLiteral("kcal"));
    add(wholeBody || so, c("Edad Metabólica"), "EdadMetabolica", I, c("Años"));
    add(wholeBody, c("Índice de Grasa Visceral"), "PorGrasaVisceral", F, QString());
    add(so, c("Cintura"), "Cintura", F, c("cm"));
    add(so, c("Estado Fisiológico"), "EstadoFisiologico", F, QString());
    add(true, c("IMC"), "IMC", F, QString());
    add(wholeBody, c("Peso Estándar"), "PesoEstandar", F, QStringLiteral("kg"));
    add(wholeBody, c("Grado de Obesidad"), "GradoObesidad", F, QString());
    add(wholeBody || so, muscle ? t(tra, muscle->TextoOrvane) : c(kMasaMuscularTotal), "MasaMuscular", F,
        QStringLiteral("kg"));
    add(wholeBody, c("Índice de Masa Muscular"), "IndiceMuscular", I, QString());
    add(wholeBody, c("Índice Metabólico"), "IndiceMB", F, QString());
    add(true, c("Impedancia a 50khz"), "Impedancia", F, QStringLiteral("Ohms"));
    if (segmental) {
        for (const char* name : kSegmentItems) {
            const QString item = QString::fromLatin1(name);
            const tCamposTanita* e = EntryOfItem(catalogue, item);
            const QString unit = item.contains(QLatin1String("imp"), Qt::CaseInsensitive)   ? QStringLiteral("Ohms")
                                 : item.contains(QLatin1String("bfp"), Qt::CaseInsensitive) ? QStringLiteral("%")
                                                                                             : QStringLiteral("kg");
            rows.append({e ? t(tra, e->TextoOrvane) : item, item, F, GetRegStr(reg, item), unit});
        }
    }
    add(segmental, c("Índice de Grasa Visceral"), "PorGrasaVisceral", F, QString());
    return rows;
}

void AnadeFila(QList<Row>& rows, const Row& row, int savedPosition)
{
    // The new row's grid index is rows.size() + 1.
    const int counter = int(rows.size()) + 1;
    if (savedPosition > 0 && savedPosition < counter)
        rows.insert(savedPosition - 1, row);
    else
        rows.append(row);
}

QList<Row> ColocaFilas(const QList<Row>& inOrder, const std::function<int(const QString& item)>& savedPosition)
{
    QList<Row> rows;
    rows.reserve(inOrder.size());
    for (const Row& r : inOrder)
        AnadeFila(rows, r, savedPosition ? savedPosition(r.key) : 0);
    return rows;
}

void RefrescaValores(QList<Row>& rows, const QString& reg)
{
    for (Row& r : rows) {
        if (r.type.compare(ControlValuesGrid::TipoFechaHora, Qt::CaseInsensitive) == 0)
            r.value = ControlValuesGrid::DateText(GetRegFloat(reg, r.key));
        else
            r.value = GetRegStr(reg, r.key);
    }
}

void CommitCell(QString& reg, QList<Row>& rows, int gridRow, const QString& text, const BioPatient& patient)
{
    if (gridRow < 1 || gridRow > rows.size())
        return;
    ControlValuesGrid::WriteCell(reg, rows[gridRow - 1], text);
    CalculaLoQuePuedas(reg, patient);
    RefrescaValores(rows, reg);
}

bool SePuedeMarcar(int gridRow)
{
    return gridRow > 1;
}

void MueveFila(QList<Row>& rows, int from, int to)
{
    if (!SePuedeMarcar(from) || !SePuedeMarcar(to) || from > rows.size() || to > rows.size() || from == to)
        return;
    rows.move(from - 1, to - 1);
}

QList<QPair<QString, int>> OrdenDeFilas(const QList<Row>& rows)
{
    QList<QPair<QString, int>> order;
    for (int i = 1; i < rows.size(); ++i)
        order.append({rows[i].key, i + 1});
    return order;
}

QString TextoCopiado(const QStringList& headings, const QList<Row>& rows)
{
    QStringList lines{headings.join(u'\t')};
    for (const Row& r : rows)
        lines << r.caption + u'\t' + ShownText(r.value) + u'\t' + r.unit;
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString ShownText(const QString& cellText)
{
    const QString first = cellText.section(u'|', 0, 0);
    double v = 0;
    if (!first.trimmed().isEmpty() && TryTextToFloat(first.trimmed(), v))
        return FormatFloat(QStringLiteral("#,##0.##"), v);
    return first;
}

qreal CellTextLeft(const Canvas& canvas, const CellLook& look, const QString& shown)
{
    const FontMetricsSource& m = canvas.metrics();
    const qreal width = m.width(look.font, shown);
    if (look.row == 0)
        return look.rect.left() + 6 + std::max<qreal>(0, (look.rect.width() - 12 - width) / 2);
    switch (look.col) {
    case 1: {
        const qsizetype comma = shown.indexOf(u',');
        const QString whole = comma < 0 ? shown : shown.left(comma);
        const qreal commaAt = look.rect.right() - 6 - m.width(look.font, QStringLiteral(",00"));
        return commaAt - m.width(look.font, whole);
    }
    case 2: return look.rect.left() + 6;
    default: return look.rect.right() - 6 - width;
    }
}

void PaintCell(Canvas& canvas, const CellLook& look)
{
    CanvasStateSaver saver(canvas);
    canvas.clipRect(look.rect);
    QColor background = look.grid;
    if (look.row == 0)
        background = look.fixed;
    if (look.marked && look.row > 0)
        background = MixColor(look.grid, 25, QColor(255, 0, 0));
    if (look.selected && look.row > 0)
        background = look.selection;
    canvas.fillRect(look.rect, background);
    canvas.setFont(look.font);
    const QString shown = look.row == 0 ? look.text.section(u'|', 0, 0) : ShownText(look.text);
    canvas.drawText(QPointF(CellTextLeft(canvas, look, shown), look.rect.top() + 2), shown, look.text_);
}

} // namespace Bioimpedancia
