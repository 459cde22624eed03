#include "foodbank/InteractionBank.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

using dataset::FieldType;

namespace {

constexpr char kEuro = char(0x80);
constexpr int kMsProgreso = 250;

struct TablaDef
{
    const char* nombre;
    dataset::DataSet InteractionBank::*tabla;
};
const TablaDef kTablas[] = {{"CdsF", &InteractionBank::CdsF},
                            {"CdsR", &InteractionBank::CdsR},
                            {"CdsA", &InteractionBank::CdsA},
                            {"CdsI", &InteractionBank::CdsI}};

bool esTexto(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// Filters off while the whole table is walked; the filter and the current
// row come back afterwards.
class SinFiltro
{
public:
    explicit SinFiltro(dataset::DataSet& ds) : m_ds(ds), m_filtrado(ds.filtered()), m_recNo(ds.recNo())
    {
        if (m_ds.state() == dataset::DataSetState::Edit || m_ds.state() == dataset::DataSetState::Insert)
            m_ds.post();
        if (m_filtrado)
            m_ds.setFiltered(false);
    }
    ~SinFiltro()
    {
        if (m_filtrado)
            m_ds.setFiltered(true);
        if (m_recNo > 0 && m_recNo <= m_ds.recordCount())
            m_ds.setRecNo(m_recNo);
    }

private:
    dataset::DataSet& m_ds;
    bool m_filtrado;
    int m_recNo;
};

} // namespace

InteractionBank::InteractionBank()
{
    auto crear = [](dataset::DataSet& ds, const QList<QPair<QString, FieldType>>& campos, const QString& indice) {
        for (const auto& [nombre, tipo] : campos)
            ds.addFieldDef(nombre, tipo, tipo == FieldType::String ? 999 : 0);
        ds.addIndexDef(QStringLiteral("Default"), indice, {}, true);
        ds.createDataSet();
        ds.setIndexName(QStringLiteral("Default"));
    };
    crear(CdsF,
          {{QStringLiteral("Id"), FieldType::Integer}, {QStringLiteral("Nombre"), FieldType::String},
           {QStringLiteral("Medicamentos"), FieldType::Memo}},
          QStringLiteral("Id"));
    crear(CdsA,
          {{QStringLiteral("Id"), FieldType::Integer}, {QStringLiteral("Alimento"), FieldType::String},
           {QStringLiteral("Lista"), FieldType::Memo}, {QStringLiteral("Exclusiones"), FieldType::Memo},
           {QStringLiteral("Implicitas"), FieldType::Memo}},
          QStringLiteral("Id"));
    crear(CdsI,
          {{QStringLiteral("Id"), FieldType::Integer}, {QStringLiteral("Interaccion"), FieldType::String},
           {QStringLiteral("Recomendacion"), FieldType::String}},
          QStringLiteral("Id"));
    crear(CdsR,
          {{QStringLiteral("IdF"), FieldType::Integer}, {QStringLiteral("IdA"), FieldType::Integer},
           {QStringLiteral("IdI"), FieldType::Integer}},
          QStringLiteral("IdF;IdA;IdI"));
}

void InteractionBank::crearTablas()
{
    for (dataset::DataSet* ds : {&CdsF, &CdsA, &CdsI, &CdsR}) {
        ds->setFiltered(false);
        ds->createDataSet();
        ds->setIndexName(QStringLiteral("Default"));
    }
    m_ajenas.clear();
}

QString LineaDecodificada(const QByteArray& linea)
{
    if (linea.startsWith(kEuro))
        return AnsiToUnicode(ScrambleStr(linea.mid(1), 1));
    return AnsiToUnicode(linea);
}

QByteArray LineaCodificada(const QString& texto)
{
    return kEuro + ScrambleStr(UnicodeToAnsi(texto), 0);
}

QString LineaDeFila(const QString& tabla, const dataset::DataSet& ds, int posicion)
{
    const dataset::DataRow& row = ds.rowAt(posicion);
    QString s = QStringLiteral("|Tabla:") + tabla + u'|';
    for (int i = int(ds.fieldDefs().size()) - 1; i >= 0; --i) {
        const QVariant& v = row.at(i);
        if (!v.isValid() || v.isNull())
            continue;
        QString texto = v.toString();
        if (texto.isEmpty())
            continue;
        if (esTexto(ds.fieldDefs().at(i).type)) {
            texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            texto.replace(u'\r', u'\n');
            texto.replace(QStringLiteral("\n"), QStringLiteral("<13><10>"));
        }
        s += ds.fieldDefs().at(i).name + u':' + RecordTextDetail::escapeValue(texto) + u'|';
    }
    return s;
}

void InteractionBank::cargarLinea(const QByteArray& linea)
{
    const QString texto = LineaDecodificada(linea);
    const QString tabla = GetRegStr(texto, QStringLiteral("Tabla"));
    dataset::DataSet* ds = nullptr;
    for (const TablaDef& t : kTablas)
        if (tabla.compare(QLatin1String(t.nombre), Qt::CaseInsensitive) == 0)
            ds = &(this->*t.tabla);
    if (!ds) {
        // Nothing here can place it: it goes back to the file unchanged.
        m_ajenas << linea;
        return;
    }
    ds->append();
    for (int i = 0; i < ds->fieldCount(); ++i) {
        dataset::Field& f = ds->field(i);
        const QString v = GetRegStr(texto, f.fieldName());
        if (v.isEmpty())
            continue;
        if (esTexto(f.dataType()))
            f.setAsString(v); // GetRegStr already turned <13><10> into a line break
        else
            f.setAsInteger(v.trimmed().toLongLong());
    }
    ds->post();
}

void InteractionBank::Cargar(const QString& path, const Progreso& progreso)
{
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    CargarBytes(bytes, progreso);
}

void InteractionBank::CargarBytes(const QByteArray& bytes, const Progreso& progreso)
{
    crearTablas();
    const QList<QByteArray> lineas = bytes.split('\n');
    dataset::ControlsDisabled c1(CdsF), c2(CdsA), c3(CdsI), c4(CdsR);
    QElapsedTimer reloj;
    reloj.start();
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (progreso && reloj.elapsed() > kMsProgreso) {
            reloj.restart();
            progreso(QStringLiteral("Cargando...\r\n") + QString::number(i) + u'/' + QString::number(lineas.size()));
        }
        QByteArray linea = lineas[i];
        if (linea.endsWith('\r'))
            linea.chop(1);
        if (linea.trimmed().isEmpty())
            continue;
        cargarLinea(linea);
    }
    for (dataset::DataSet* ds : {&CdsF, &CdsA, &CdsI, &CdsR})
        ds->first();
}

QByteArray InteractionBank::Serializar()
{
    QByteArray out;
    for (const TablaDef& t : kTablas) {
        dataset::DataSet& ds = this->*t.tabla;
        SinFiltro sin(ds);
        const QString nombre = QLatin1String(t.nombre);
        for (int i = 0; i < ds.recordCount(); ++i)
            out += LineaCodificada(LineaDeFila(nombre, ds, i)) + "\r\n";
    }
    for (const QByteArray& l : m_ajenas)
        out += l + "\r\n";
    return out;
}

int InteractionBank::RevisarRelaciones(const Progreso& progreso)
{
    QSet<int> alimentos;
    {
        SinFiltro sin(CdsA);
        const int id = CdsA.fieldByName(u"Id").index();
        for (int i = 0; i < CdsA.recordCount(); ++i)
            alimentos.insert(CdsA.rowAt(i).at(id).toInt());
    }
    QHash<int, QList<int>> porFarmaco;
    {
        SinFiltro sin(CdsR);
        const int f = CdsR.fieldByName(u"IdF").index();
        const int a = CdsR.fieldByName(u"IdA").index();
        for (int i = 0; i < CdsR.recordCount(); ++i)
            porFarmaco[CdsR.rowAt(i).at(f).toInt()] << CdsR.rowAt(i).at(a).toInt();
    }
    if (CdsF.state() != dataset::DataSetState::Browse && CdsF.active())
        CdsF.post();
    const int idF = CdsF.fieldByName(u"Id").index();
    QElapsedTimer reloj;
    reloj.start();
    const int n = CdsF.recordCount();
    for (int i = 0; i < n; ++i) {
        if (progreso && (i == 0 || reloj.elapsed() > kMsProgreso)) {
            reloj.restart();
            if (progreso(QStringLiteral("Revisando relaciones: ") + NumToText(0, true, i + 1) + QStringLiteral(" de ")
                         + NumToText(0, true, n) + QStringLiteral("\r\n\r\n") + QStringLiteral("Pulse \"Escape\" para cancelar")))
                return Detenido;
        }
        const QList<int> suyos = porFarmaco.value(CdsF.rowAt(i).at(idF).toInt());
        QSet<int> distintos;
        for (int a : suyos)
            if (alimentos.contains(a))
                distintos.insert(a);
        if (distintos.size() != suyos.size()) {
            CdsF.setRecNo(i + 1);
            return i;
        }
    }
    return -1;
}

QString InteractionBank::Guardar(const QString& path, const Progreso& progreso)
{
    const int r = RevisarRelaciones(progreso);
    if (r == Detenido)
        throw AbortError();
    if (r >= 0)
        throw Q11Error(Tresmo::ErrorRelaciones);
    if (progreso)
        progreso(QStringLiteral("Guardando..."));
    const QByteArray texto = Serializar();
    QString copia;
    if (QFileInfo::exists(path)) {
        copia = UniqueFileName(path, QString());
        if (!QFile::copy(path, copia))
            throw Q11Error(QStringLiteral("E124: No se pudo copiar ") + path + QStringLiteral(" a ") + copia);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(texto) != texto.size() || !out.commit())
        throw Q11Error(QStringLiteral("E125: No se pudo escribir ") + path);
    return copia;
}

int InteractionBank::MaxId(const dataset::DataSet& tabla)
{
    auto& ds = const_cast<dataset::DataSet&>(tabla);
    SinFiltro sin(ds);
    const int id = ds.fieldByName(u"Id").index();
    int m = 0;
    for (int i = 0; i < ds.recordCount(); ++i)
        m = std::max(m, ds.rowAt(i).at(id).toInt());
    return m;
}

int InteractionBank::filaDe(const dataset::DataSet& tabla, int id) const
{
    auto& ds = const_cast<dataset::DataSet&>(tabla);
    SinFiltro sin(ds);
    const int campo = ds.fieldByName(u"Id").index();
    for (int i = 0; i < ds.recordCount(); ++i)
        if (ds.rowAt(i).at(campo).toInt() == id)
            return i;
    return -1;
}

// ------------------------------------------------------------------ browsing

namespace {

int campo(dataset::DataSet& ds, const char* nombre)
{
    return ds.fieldByName(QString::fromLatin1(nombre)).index();
}

bool contiene(const dataset::DataRow& row, const QList<int>& campos, const QString& texto)
{
    for (int c : campos)
        if (row.at(c).toString().contains(texto, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

int InteractionBank::farmacoActual() const
{
    auto& f = const_cast<dataset::DataSet&>(CdsF);
    return f.recNo() > 0 ? f.fieldByName(u"Id").asInteger() : 0;
}

void InteractionBank::filtrarRelacionados()
{
    QSet<int> alimentos, interacciones;
    const int a = campo(CdsR, "IdA"), i = campo(CdsR, "IdI");
    for (int r = 0; r < CdsR.recordCount(); ++r) {
        alimentos.insert(CdsR.rowAt(r).at(a).toInt());
        interacciones.insert(CdsR.rowAt(r).at(i).toInt());
    }
    const int idA = campo(CdsA, "Id"), nomA = campo(CdsA, "Alimento");
    const QString fa = m_filtroA;
    CdsA.setFilter([=](const dataset::DataRow& row) {
        return fa.isEmpty() ? alimentos.contains(row.at(idA).toInt()) : contiene(row, {idA, nomA}, fa);
    });
    CdsA.setFiltered(true);
    const int idI = campo(CdsI, "Id"), intI = campo(CdsI, "Interaccion"), recI = campo(CdsI, "Recomendacion");
    const QString fi = m_filtroI;
    CdsI.setFilter([=](const dataset::DataRow& row) {
        return fi.isEmpty() ? interacciones.contains(row.at(idI).toInt()) : contiene(row, {idI, intI, recI}, fi);
    });
    CdsI.setFiltered(true);
}

void InteractionBank::VerFarmaco()
{
    m_sinFiltros = false;
    const int id = farmacoActual();
    const int f = campo(CdsR, "IdF");
    CdsR.setFilter([=](const dataset::DataRow& row) { return row.at(f).toInt() == id; });
    CdsR.setFiltered(true);
    CdsR.first();
    filtrarRelacionados();
    SeguirRelacion();
}

void InteractionBank::SetFiltroAlimentos(const QString& texto)
{
    m_filtroA = texto;
    filtrarRelacionados();
}

void InteractionBank::SetFiltroInteracciones(const QString& texto)
{
    m_filtroI = texto;
    filtrarRelacionados();
}

void InteractionBank::SetFiltroFarmacos(const QString& texto)
{
    m_filtroF = texto.trimmed();
    if (m_filtroF.isEmpty()) {
        CdsF.setFiltered(false);
    } else {
        const int n = campo(CdsF, "Nombre"), m = campo(CdsF, "Medicamentos");
        const QString t = m_filtroF;
        CdsF.setFilter([=](const dataset::DataRow& row) { return contiene(row, {n, m}, t); });
        CdsF.setFiltered(true);
    }
    VerFarmaco();
}

void InteractionBank::QuitarFiltros()
{
    m_filtroA.clear();
    m_filtroI.clear();
    CdsR.setFiltered(false);
    CdsA.setFiltered(false);
    CdsI.setFiltered(false);
    m_sinFiltros = true;
}

void InteractionBank::SeguirRelacion()
{
    if (CdsR.recNo() <= 0)
        return;
    const int a = CdsR.fieldByName(u"IdA").asInteger();
    const int i = CdsR.fieldByName(u"IdI").asInteger();
    auto ir = [](dataset::DataSet& ds, int id) {
        const int c = ds.fieldByName(u"Id").index();
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.rowAt(r).at(c).toInt() == id) {
                ds.setRecNo(r + 1);
                return;
            }
    };
    ir(CdsA, a);
    ir(CdsI, i);
}

bool InteractionBank::Verifica()
{
    int desde = 0;
    if (m_sinFiltros) {
        desde = CdsA.recNo(); // the row after the current one (recNo is 1-based)
        if (desde >= CdsA.recordCount())
            desde = 0;
    } else {
        QuitarFiltros();
    }
    const int ex = campo(CdsA, "Exclusiones");
    for (int r = desde; r < CdsA.recordCount(); ++r)
        if (CdsA.rowAt(r).at(ex).toString().trimmed().isEmpty()) {
            CdsA.setRecNo(r + 1);
            return true;
        }
    return false;
}

std::vector<InteractionBank::Encontrado> InteractionBank::Buscar(bool alimentos, const QString& texto)
{
    dataset::DataSet& ds = alimentos ? CdsA : CdsI;
    SinFiltro sin(ds);
    std::vector<Encontrado> out;
    const int id = campo(ds, "Id");
    for (int r = 0; r < ds.recordCount(); ++r) {
        const dataset::DataRow& row = ds.rowAt(r);
        Encontrado e;
        e.Id = row.at(id).toInt();
        for (int c = 0; c < ds.fieldCount(); ++c)
            if (c != id)
                e.Texto += row.at(c).toString() + QStringLiteral("   ");
        if (texto.isEmpty() || e.Texto.contains(texto, Qt::CaseInsensitive))
            out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Encontrado& a, const Encontrado& b) {
        return QString::compare(a.Texto, b.Texto, Qt::CaseInsensitive) < 0;
    });
    return out;
}

int InteractionBank::SiguienteId(bool alimentos)
{
    return MaxId(alimentos ? CdsA : CdsI) + 1;
}

void InteractionBank::AnadirElemento(bool alimentos, int id, const QString& nombre)
{
    dataset::DataSet& ds = alimentos ? CdsA : CdsI;
    ds.append();
    ds.fieldByName(u"Id").setAsInteger(id);
    ds.fieldByName(alimentos ? u"Alimento" : u"Interaccion").setAsString(nombre);
    ds.post();
    HayCambios = true;
}

void InteractionBank::Enlazar(int recNo, bool alimentos, int id)
{
    const QString columna = alimentos ? QStringLiteral("IdA") : QStringLiteral("IdI");
    if (recNo >= 1 && recNo <= CdsR.recordCount()) {
        CdsR.setRecNo(recNo);
        if (CdsR.fieldByName(columna).asInteger() == 0) {
            CdsR.edit();
            CdsR.fieldByName(columna).setAsInteger(id);
            CdsR.post();
            HayCambios = true;
            VerFarmaco();
            return;
        }
    }
    CdsR.append();
    CdsR.fieldByName(u"IdF").setAsInteger(farmacoActual());
    CdsR.fieldByName(columna).setAsInteger(id);
    CdsR.post();
    HayCambios = true;
    VerFarmaco();
}

InteractionBankRows InteractionBank::Filas()
{
    InteractionBankRows out;
    {
        SinFiltro sin(CdsF);
        const int id = campo(CdsF, "Id"), n = campo(CdsF, "Nombre");
        for (int r = 0; r < CdsF.recordCount(); ++r) {
            const dataset::DataRow& row = CdsF.rowAt(r);
            out.farmacos.insert(row.at(id).toInt(), {row.at(id).toInt(), row.at(n).toString()});
        }
    }
    {
        SinFiltro sin(CdsA);
        const int id = campo(CdsA, "Id"), a = campo(CdsA, "Alimento"), e = campo(CdsA, "Exclusiones"),
                  i = campo(CdsA, "Implicitas");
        for (int r = 0; r < CdsA.recordCount(); ++r) {
            const dataset::DataRow& row = CdsA.rowAt(r);
            out.alimentos.insert(row.at(id).toInt(), {row.at(id).toInt(), row.at(a).toString(), row.at(e).toString(),
                                                      row.at(i).toString()});
        }
    }
    {
        SinFiltro sin(CdsI);
        const int id = campo(CdsI, "Id"), t = campo(CdsI, "Interaccion"), rc = campo(CdsI, "Recomendacion");
        for (int r = 0; r < CdsI.recordCount(); ++r) {
            const dataset::DataRow& row = CdsI.rowAt(r);
            out.interacciones.insert(row.at(id).toInt(),
                                     {row.at(id).toInt(), row.at(t).toString(), row.at(rc).toString()});
        }
    }
    {
        SinFiltro sin(CdsR);
        const int f = campo(CdsR, "IdF"), a = campo(CdsR, "IdA"), i = campo(CdsR, "IdI");
        for (int r = 0; r < CdsR.recordCount(); ++r) {
            const dataset::DataRow& row = CdsR.rowAt(r);
            out.relaciones[row.at(f).toInt()].append({row.at(f).toInt(), row.at(a).toInt(), row.at(i).toInt()});
        }
    }
    return out;
}
